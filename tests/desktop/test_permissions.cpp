#include "await_task.h"
#include "desktop/permission_provider.h"
#include "desktop/permission_service.h"
#include "fixed_app_paths.h"
#include "log_capture.h"
#include "shell/storage_service.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace vantrel;
using test::awaitTask;

namespace {

// One run of the app over a support folder: its store, service and provider.
struct Run {
  explicit Run(const QString& folder) : paths(folder) { awaitTask(storage.init()); }
  test::FixedAppPaths paths;
  StorageService storage{paths};
  PermissionService service{storage};
  PermissionProvider provider{service};
};

}  // namespace

class TestPermissions : public QObject {
  Q_OBJECT

 private slots:
  void aFreshInstallationHasNothingGranted() {
    QTemporaryDir dir;
    Run run(dir.path());
    awaitTask(run.provider.load());
    for (AppPermission permission : allPermissions()) {
      QCOMPARE(run.provider.statusOf(permission), AppPermissionStatus::notDetermined);
    }
    QVERIFY(!run.provider.allRequiredGranted());
    QCOMPARE(run.provider.state(), ViewState::DataFetched);
  }

  void grantsSurviveARestartAndVanishWithThePreferences() {
    QTemporaryDir dir;
    {
      Run first(dir.path());
      for (AppPermission permission : allPermissions()) awaitTask(first.provider.request(permission));
      QVERIFY(first.provider.allRequiredGranted());
    }
    {
      Run second(dir.path());
      QVERIFY(!second.provider.allRequiredGranted());  // nothing known before load
      awaitTask(second.provider.load());
      QVERIFY(second.provider.allRequiredGranted());
      QCOMPARE(second.storage.getBool("perm_browser_url_activity_windows"), std::optional<bool>(true));
    }
    QVERIFY(QFile::remove(dir.filePath("vantrel_prefs.json")));
    Run third(dir.path());
    awaitTask(third.provider.load());
    QCOMPARE(third.provider.statusOf(AppPermission::screenCapture), AppPermissionStatus::notDetermined);
  }

  void aSecondRequestWhileTheFirstRunsOnlyLogs() {
    QTemporaryDir dir;
    Run run(dir.path());
    test::LogCapture logs;
    int notifications = 0;
    connect(&run.provider, &StateHolder::changed, [&] { ++notifications; });

    auto first = run.provider.request(AppPermission::appUsage);
    QVERIFY(run.provider.isRequesting(AppPermission::appUsage));
    auto second = run.provider.request(AppPermission::appUsage);
    awaitTask(second);
    QCOMPARE(notifications, 1);  // only the first one's "requesting"
    awaitTask(first);

    QCOMPARE(logs.count("permission request for AppPermission.appUsage initiated"), 2);
    QVERIFY(!run.provider.isRequesting(AppPermission::appUsage));
    QVERIFY(run.provider.isGranted(AppPermission::appUsage));
    QVERIFY(!run.provider.isGranted(AppPermission::screenCapture));
    QCOMPARE(notifications, 2);
  }
};

QTEST_GUILESS_MAIN(TestPermissions)
#include "test_permissions.moc"
