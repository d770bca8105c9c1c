// The real program under a private X server, against the local service, driven only by real
// pointer events: from a clean profile through sign-in and onboarding to the home screen, and on
// the next start straight to the home screen.
//
// Where to click, and which screen shows, comes from the program's own accessibility tree: its
// controls by the names a screen reader says, where the window draws them.
#include "desktop_run.h"
#include "dev_service.h"
#include "isolated_environment.h"

#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace vantrel;
using namespace vantrel::test;

namespace {

// Every file under the folder, read whole.
QByteArray allFilesUnder(const QString& folder) {
  QByteArray contents;
  QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (files.hasNext()) {
    QFile file(files.next());
    if (file.open(QIODevice::ReadOnly)) contents += file.readAll();
  }
  return contents;
}

}  // namespace

class TestFirstRun : public DesktopSuite {
  Q_OBJECT

 private slots:
  void fromACleanProfileToTheHomeScreen() {
    DevService& service = stage().service;
    QTemporaryDir home;
    {
      DesktopProgram first(stage(), home.path());
      DesktopWindow window(stage());
      QVERIFY2(window.find(), "the window never showed");
      QVERIFY(window.shows(QStringLiteral("Welcome to Vantrel")));
      QVERIFY(walkThroughOnboarding(window));
    }

    QFile prefs(home.filePath("data/Vantrel/Vantrel/vantrel_prefs.json"));
    QVERIFY(prefs.open(QIODevice::ReadOnly));
    const QJsonObject stored = QJsonDocument::fromJson(prefs.readAll()).object();
    prefs.close();
    for (const char* key : {"vantrel.access_token", "vantrel.token_expiry", "vantrel.perm_screen_capture_windows",
                            "vantrel.perm_app_usage_windows", "vantrel.perm_browser_url_activity_windows",
                            "vantrel.perm_notifications_windows", "vantrel.monitoring_info_seen"}) {
      QVERIFY2(stored.contains(key), key);
    }

    // The next start knows the user and every consent: the profile is loaded and the home screen shows.
    QVERIFY(service.clearJournal());
    DesktopWindow gone(stage());
    QVERIFY(gone.waitUntilGone());
    {
      DesktopProgram second(stage(), home.path());
      DesktopWindow window(stage());
      QVERIFY2(window.find(), "the window never showed");
      QVERIFY(window.shows(control::kStart, control::kButton));
      QVERIFY(window.shows(QStringLiteral("No project selected")));
      QCOMPARE(service.journal("/api/v1/users/me").size(), 1);
      QCOMPARE(service.journal("/api/v1/auth/desktop/init").size(), 0);
    }
  }

  // Answers one stray byte away from JSON, carrying tokens, to the sign-in's polls and to the next start's profile
  // request: the program goes on (a malformed poll counts as a failed one, the next good answer signs in; a
  // malformed profile keeps the sign-in) and no part of those tokens reaches its output or its data folder.
  void malformedRepliesCarryingTokensLeaveNoTrace() {
    DevService& service = stage().service;
    const QString leakedAccess = service.issueAccessToken();
    const QString leakedRefresh = service.issueRefreshToken();
    DevService::Answer malformed;
    malformed.status = 200;
    malformed.rawBody = "{\"success\":true,\"data\":{\"status\":\"approved\",\"accessToken\":\"" +
                        leakedAccess.toUtf8() + "\",\"refreshToken\":\"" + leakedRefresh.toUtf8() + "\"}}x";
    QVERIFY(service.script("/api/v1/auth/desktop/poll", malformed, 2));
    QVERIFY(service.script("/api/v1/users/me", malformed));
    QTemporaryDir home;

    QByteArray output;
    {
      DesktopProgram program(stage(), home.path());
      DesktopWindow window(stage());
      QVERIFY2(window.find(), "the window never showed");
      QVERIFY(window.click(QStringLiteral("Sign in to your account"), control::kButton));
      QVERIFY(window.shows(QStringLiteral("Allow access"), {}, 30000));
      QVERIFY(program.isRunning());
      QCOMPARE(service.journal("/api/v1/auth/desktop/poll").size(), 3);
      output += program.stop();
    }
    QVERIFY2(output.contains("Poll error: "), output.constData());
    QVERIFY(DesktopWindow(stage()).waitUntilGone());
    // The next start meets a malformed profile: not a refusal of the sign-in, so it is kept.
    {
      DesktopProgram program(stage(), home.path());
      DesktopWindow window(stage());
      QVERIFY2(window.find(), "the window never showed");
      QVERIFY(window.shows(QStringLiteral("Allow access")));
      QVERIFY(program.isRunning());
      QCOMPARE(service.journal("/api/v1/users/me").size(), 1);
      output += program.stop();
    }

    const QByteArray stored = allFilesUnder(home.path());
    QVERIFY(stored.contains("vantrel.access_token"));
    for (const QString& token : {leakedAccess, leakedRefresh}) {
      // Any 12 bytes in a row of a token, anywhere.
      const QByteArray bytes = token.toUtf8();
      for (qsizetype at = 0; at + 12 <= bytes.size(); at += 6) {
        QVERIFY2(!output.contains(bytes.mid(at, 12)),
                 bytes.mid(at, 12).prepend("the output shows part of a token: ").constData());
        QVERIFY2(!stored.contains(bytes.mid(at, 12)),
                 bytes.mid(at, 12).prepend("the data folder holds part of a token: ").constData());
      }
    }
  }

  // A run-time origin sends the user's tokens wherever it points: the program takes one on this machine only.
  void aServiceOriginOnAnotherHostIsRefused() {
    QTemporaryDir home;
    QProcess program;
    QProcessEnvironment environment = isolatedEnvironment(home.path());
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(VANTREL_DESKTOP_PATH), {QStringLiteral("--service-origin=https://api.example.com")});
    QVERIFY(program.waitForFinished(20000));
    QCOMPARE(program.exitCode(), 2);
    QVERIFY2(program.readAllStandardError().contains("only an http(s) origin on this machine"), "no clear message");
  }

  // No display to make the window on (a session without X11, DISPLAY pointing nowhere): a plain line and exit code 1.
  void withoutADisplayTheProgramEndsWithCode1() {
    QTemporaryDir home;
    QProcess program;
    QProcessEnvironment environment = isolatedEnvironment(home.path());
    environment.insert("QT_QPA_PLATFORM", "xcb");
    environment.insert("DISPLAY", ":4095");
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(VANTREL_DESKTOP_PATH), QStringList());
    QVERIFY(program.waitForFinished(20000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 1);
    QVERIFY(program.readAllStandardError().contains("Failed to create view controller.\n"));
  }
};

QTEST_MAIN(TestFirstRun)
#include "test_first_run.moc"
