#include "account/secret_box_token_protector.h"
#include "account/user_service.h"
#include "application.h"
#include "await_task.h"
#include "channels/messenger.h"
#include "fake_system_sleep.h"
#include "fixed_app_paths.h"
#include "fixed_device_info.h"
#include "fixed_reachability.h"
#include "log_capture.h"
#include "recording_error_reporter.h"
#include "recording_login_start.h"
#include "recording_tray_icon.h"
#include "recording_url_launcher.h"
#include "recording_window_control.h"
#include "screen_fixture.h"
#include "screens/root_view.h"
#include "screens/startup_screen.h"
#include "screens/widgets/message_bar.h"
#include "screens/widgets/navigator.h"
#include "screens/widgets/screen.h"
#include "shell/package_info.h"
#include "tracking/sync_manager.h"
#include "virtual_time.h"

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

using namespace vantrel;

namespace {

// One application over test doubles, in a fresh support folder.
struct Harness {
  QTemporaryDir dir;
  test::VirtualTime time;
  test::FixedAppPaths paths{dir.path()};
  SecretBoxTokenProtector tokenProtector{paths};
  test::RecordingWindowControl windowControl;
  test::RecordingTrayIcon trayIcon;
  test::FixedPackageInfo packageInfo;
  test::FixedDeviceInfo deviceInfo;
  test::RecordingUrlLauncher urlLauncher;
  test::FixedReachability reachability;
  channels::Messenger messenger;
  test::RecordingLoginStart loginStart;
  test::FakeSystemSleep systemSleep;
  QWidget mainWindow;
  std::unique_ptr<Application> app;

  Application& make(QStringList arguments = {"--flag"}) {
    app = std::make_unique<Application>(
        AppPorts{time, time, paths, tokenProtector, windowControl, trayIcon, packageInfo, deviceInfo, urlLauncher,
                 reachability, messenger, loginStart, systemSleep},
        mainWindow, std::move(arguments), AppSettings{QStringLiteral("http://127.0.0.1:9"), {}});
    return *app;
  }
};

}  // namespace

class TestApplication : public QObject {
  Q_OBJECT

 private slots:
  void startsIntoTheStartupScreen() {
    Harness harness;
    test::LogCapture logs;
    Application& app = harness.make();

    vantrel::test::awaitTask(app.start());

    QVERIFY(app.rootView());
    QVERIFY(app.rootView()->navigator().isOnTop<StartupScreen>());
    QCOMPARE(harness.mainWindow.windowTitle(), QStringLiteral("Vantrel Desktop"));
    QCOMPARE(QLocale().name(), QStringLiteral("en_US"));
    QCOMPARE(app.arguments(), QStringList{"--flag"});
    QVERIFY(harness.windowControl.calls.contains("show"));
    QVERIFY(!logs.mentions("failed"));
  }

  void theStateHoldersBuildTheLocatedServicesOnce() {
    Harness harness;
    Application& app = harness.make();
    vantrel::test::awaitTask(app.start());

    QVERIFY(app.services().locator().isBuilt<SyncManager>());
    QVERIFY(app.services().locator().isBuilt<UserService>());
    QCOMPARE(&app.services().locator().get<UserService>(), &app.services().locator().get<UserService>());
  }

  void aMissingWindowStillShowsTheFirstScreen() {
    Harness harness;
    harness.windowControl.missing = true;
    test::LogCapture logs;
    test::RecordingErrorReporter reports;
    Application& app = harness.make();

    vantrel::test::awaitTask(app.start());

    QCOMPARE(logs.count("startup step \"window init\" failed: "), 1);
    QCOMPARE(logs.records().size(), size_t(1));
    QVERIFY(app.rootView()->navigator().isOnTop<StartupScreen>());
  }

  void theTrayIsSetUpOnceTheFirstFrameIsDrawn_data() {
    QTest::addColumn<bool>("available");
    QTest::addColumn<QString>("message");
    QTest::newRow("a desktop with a tray") << true << QString();
    QTest::newRow("a desktop without one")
        << false << QStringLiteral("No system tray found: Vantrel is controlled from this window.");
  }

  // Until then nothing is shown in a tray; where there is none, the window says so once. The window's icon comes
  // then too.
  void theTrayIsSetUpOnceTheFirstFrameIsDrawn() {
    QFETCH(bool, available);
    QFETCH(QString, message);
    QApplication::setWindowIcon(QIcon());
    Harness harness;
    harness.trayIcon.available = available;
    Application& app = harness.make();
    vantrel::test::awaitTask(app.start());
    QVERIFY(harness.trayIcon.menus.isEmpty());
    QVERIFY(QApplication::windowIcon().isNull());

    harness.mainWindow.resize(360, 600);
    harness.mainWindow.show();
    QVERIFY(QTest::qWaitFor([&] { return !harness.trayIcon.menus.isEmpty(); }, 10000));

    QCOMPARE(harness.trayIcon.menuKeys(), QStringList({"time!", "-", "open", "-", "quit"}));
    QVERIFY(!QApplication::windowIcon().isNull());
    const MessageBar* bar = app.rootView()->navigator().messageBar();
    QCOMPARE(bar->isVisible() ? bar->text() : QString(), message);
  }

  void startedAtSignInItOpensToTheTray_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("tray");
    QTest::addColumn<bool>("hidden");
    QTest::newRow("started at sign-in, on a desktop with a tray") << QStringList{"--autostart"} << true << true;
    QTest::newRow("started at sign-in, on a desktop without one") << QStringList{"--autostart"} << false << false;
    QTest::newRow("started by the user") << QStringList() << true << false;
  }

  // Hidden, the window is shaped all the same and no frame is drawn: the tray comes up without one, and its "Open
  // Vantrel" shows the window.
  void startedAtSignInItOpensToTheTray() {
    QFETCH(QStringList, arguments);
    QFETCH(bool, tray);
    QFETCH(bool, hidden);
    QApplication::setWindowIcon(QIcon());
    Harness harness;
    harness.trayIcon.available = tray;
    Application& app = harness.make(arguments);

    vantrel::test::awaitTask(app.start());

    const QStringList& calls = harness.windowControl.calls;
    QVERIFY(calls.contains("size 360x600") && calls.contains("notResizable"));
    QCOMPARE(calls.contains("show"), !hidden);
    QCOMPARE(harness.trayIcon.menus.isEmpty(), !hidden);
    if (!hidden) return;
    QCOMPARE(harness.trayIcon.menuKeys(), QStringList({"time!", "-", "open", "-", "quit"}));
    QVERIFY(!QApplication::windowIcon().isNull());
    QVERIFY(app.rootView()->navigator().isOnTop<StartupScreen>());

    emit harness.trayIcon.menuItemClicked(harness.trayIcon.idOf("open"));
    QCOMPARE(calls.mid(calls.size() - 2), QStringList({"show", "focus"}));
    // Its first frame, when it comes, sets up nothing twice.
    harness.mainWindow.resize(360, 600);
    harness.mainWindow.show();
    QVERIFY(QTest::qWaitForWindowExposed(&harness.mainWindow));
    QVERIFY(QTest::qWaitFor([&app] { return app.rootView()->navigator().top()->hasPaintedFirstFrame(); }, 10000));
    // What the frame queued runs before the count.
    QCoreApplication::sendPostedEvents();
    QCOMPARE(harness.trayIcon.menus.size(), 1);
  }

  // A later start asks for the window before this one has shaped it: it then shows as a start by the user would.
  void aShowAskedForBeforeTheWindowIsShapedShowsIt() {
    Harness harness;
    Application& app = harness.make({"--autostart"});
    app.showMainWindow();
    QVERIFY(harness.windowControl.calls.isEmpty());

    vantrel::test::awaitTask(app.start());

    const QStringList& calls = harness.windowControl.calls;
    QCOMPARE(calls.mid(calls.size() - 2), QStringList({"show", "focus"}));
    QVERIFY(harness.trayIcon.menus.isEmpty());
  }

  void anUnreadablePreferencesFileStillReachesTheFirstScreen() {
    Harness harness;
    QFile prefs(harness.dir.filePath("vantrel_prefs.json"));
    QVERIFY(prefs.open(QIODevice::WriteOnly));
    prefs.write("\x00\x01 not json");
    prefs.close();
    test::LogCapture logs;
    Application& app = harness.make();

    vantrel::test::awaitTask(app.start());

    QCOMPARE(logs.count("preferences store failed to load"), 1);
    QCOMPARE(logs.count("moved corrupt prefs file aside: "), 1);
    QVERIFY(app.services().storage().hasStore());
    QVERIFY(!app.services().storage().containsKey("access_token"));
    QVERIFY(app.rootView()->navigator().isOnTop<StartupScreen>());
  }
};

QTEST_MAIN(TestApplication)
#include "test_application.moc"
