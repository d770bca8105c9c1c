// The Windows program as a Windows user gets it, under Wine on a private X server against the local service: the
// setup program installs it silently, the installed program is signed in, a project picked and the timer started
// with real clicks; real input through XTest reaches its low-level hooks and its GDI captures reach the service; the
// session is ended and submitted, and the uninstaller takes the program away and leaves the user's data.
//
// It needs the setup program that scripts/build-windows-app makes (on the Qt for Windows of scripts/windows-sdk);
// scripts/test-windows-app builds it and runs this test.
#include "dev_service.h"
#include "tracking/tracker_provider.h"
#include "wine_layout.h"
#include "wine_prefix.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace vantrel;
using namespace vantrel::test;

namespace {

const QString kUninstallKey = QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Vantrel");
const QString kProgramFolder = QStringLiteral("AppData/Local/Programs/Vantrel");

}  // namespace

class TestWineApp : public DesktopSuite {
  Q_OBJECT

 private slots:
  void installTrackAndUninstall() {
    QVERIFY2(QFile::exists(VANTREL_WINDOWS_SETUP),
             "no setup program at " VANTREL_WINDOWS_SETUP ": scripts/test-windows-app builds it");
    DevService& service = stage().service;
    QVERIFY(service.setProfileFields({{"screenshotsPerTenMinutes", 10}, {"screenshotIntervalMinutes", 1}}));
    WinePrefix wine(stage().x);
    QVERIFY2(wine.errorString().isEmpty(), qPrintable(wine.errorString()));

    // Installed for this user alone, silently, with its Start-menu entry and its line among the installed apps.
    QCOMPARE(wine.run({QStringLiteral(VANTREL_WINDOWS_SETUP), QStringLiteral("/S")}), std::optional(0));
    const QDir folder(wine.userFolder(kProgramFolder));
    QVERIFY2(folder.exists(QStringLiteral("vantrel_desktop.exe")), qPrintable(folder.path()));
    QVERIFY(QFile::exists(wine.userFolder("AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Vantrel.lnk")));
    QCOMPARE(wine.userRegistryValue(kUninstallKey, QStringLiteral("DisplayName")), std::optional(QString("Vantrel")));
    const std::optional<QString> uninstall =
        wine.userRegistryValue(kUninstallKey, QStringLiteral("QuietUninstallString"));
    QVERIFY(uninstall);

    auto program = std::make_unique<DesktopProgram>(
        wine.environment(), QStringList{QStringLiteral("wine"), folder.filePath(QStringLiteral("vantrel_desktop.exe")),
                                        QStringLiteral("--service-origin"), service.origin()});
    DesktopWindow window(stage());
    QVERIFY2(window.find(), "the window never showed");
    DevService layoutService;
    const auto homeLayout = laid_out::onboardAndStartTracking(stage(), window, layoutService);
    QVERIFY(homeLayout);
    ScreenLayout& layout = *homeLayout;

    // Work into the window: the hooks see input to any program, and this one is the only program on the screen.
    QVERIFY(laid_out::workAMinute(stage(), window, layout));
    const QList<QJsonObject> windows = service.activityWindows();
    QCOMPARE(windows.size(), 2);
    QCOMPARE(windows[1]["windowStart"], windows[0]["windowEnd"]);
    QVERIFY2(differenceFromAMinuteOfWork(windows[1]).isEmpty(), qPrintable(differenceFromAMinuteOfWork(windows[1])));
    // The foreground program, named by its version resource's description: the program itself.
    QCOMPARE(windows[1]["activeApp"].toString(), QStringLiteral("vantrel_desktop"));

    // Each screenshot the service holds is a PNG of the whole screen.
    const QJsonArray timeLogs = service.timeLogs();
    QCOMPARE(timeLogs.size(), 1);
    const QJsonObject timeLog = timeLogs.first().toObject();
    const QJsonArray shots = timeLog["screenshots"].toArray();
    QCOMPARE(shots.size(), 2);
    for (const QJsonValue& shot : shots) {
      const QString file = QStringLiteral("%1/screenshots/%2/%3.png")
                               .arg(service.dataDir(), timeLog["id"].toString(), shot.toObject()["id"].toString());
      QCOMPARE(QImage(file, "PNG").size(), QSize(1280, 800));
    }

    QVERIFY(laid_out::clickBoth(window, layout, "stopButton"));
    QVERIFY(stage().receivedTracking("stop"));
    QVERIFY(layout.settle([&] { return layout.fixture().context.tracker.status() == TimerStatus::completed; }));
    QVERIFY(laid_out::clickBoth(window, layout, "submitTimesheetButton"));
    QVERIFY(stage().receivedTracking("submit"));
    QCOMPARE(service.sessionCalls(), QStringList({"start", "stop", "submit"}));
    program.reset();

    // The uninstaller takes what the setup program put there and nothing else: a file of the user's in the
    // program's folder stays (and the folder with it), and so do the program's preferences.
    QFile foreign(folder.filePath(QStringLiteral("notes.txt")));
    QVERIFY(foreign.open(QIODevice::WriteOnly));
    foreign.close();
    const QDir data(wine.userFolder(QStringLiteral("AppData/Roaming/Vantrel/Vantrel")));
    const QStringList dataBefore = data.entryList(QDir::Files);
    QVERIFY2(!dataBefore.isEmpty(), qPrintable(data.path()));
    QCOMPARE(wine.run({folder.filePath(QStringLiteral("Uninstall Vantrel.exe")), QStringLiteral("/S")}),
             std::optional(0));
    // It runs on from a copy of itself in the temporary folder, so that it can delete its own file.
    QVERIFY(QTest::qWaitFor([&] { return !folder.exists(QStringLiteral("Uninstall Vantrel.exe")); }, 30000));
    QCOMPARE(folder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList({"notes.txt"}));
    QVERIFY(!QFile::exists(wine.userFolder("AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Vantrel.lnk")));
    QCOMPARE(wine.userRegistryValue(kUninstallKey, QStringLiteral("DisplayName")), std::nullopt);
    QCOMPARE(data.entryList(QDir::Files), dataBefore);
  }
};

QTEST_MAIN(TestWineApp)
#include "test_wine_app.moc"
