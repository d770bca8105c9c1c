// The real program under a private X server behind a squid that wants a login, set up as the GNOME desktop's proxy
// settings name it: a PAC file, read through libproxy as on a managed desktop. The login is asked for on the way to
// the sign-in and typed with real key events, wrong first; then the whole day's requests go through the proxy with
// it, it is kept sealed, and the next start uses it without asking. The password reaches no output and no file, and
// both runs end with exit code 0 (reading a PAC file once crashed the program on its way out).
#include "close_request.h"
#include "desktop_run.h"
#include "dev_service.h"
#include "forward_proxy.h"
#include "program_prefs.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QUuid>

#include <algorithm>
#include <optional>
#include <utility>

using namespace vantrel;
using namespace vantrel::test;

namespace {

const QString kSheet = QStringLiteral("Proxy sign-in");
const QString kSheetTitle = QStringLiteral("Sign in to your network's proxy");
const QString kUserField = QStringLiteral("User name");
const QString kRefused = QStringLiteral("The proxy didn't accept that user name and password. Try again.");
constexpr int kExitDeadlineMs = 10000;

// Types `text` (lower-case letters, digits and '-') as real key presses where the focus is. A key at a time: a
// failed press's message then names one character, never a whole password.
bool typeKeys(XSession& x, const QString& text) {
  for (const QChar character : text) {
    if (!x.pressKeys(character == u'-' ? QStringLiteral("minus") : QString(character), 1)) return false;
  }
  return true;
}

// GNOME's proxy setting "automatic, from this PAC file", in the keyfile GSettings reads under the program's config
// folder when told to (GSETTINGS_BACKEND=keyfile). The empty ignore list matters: GNOME's default exempts 127.0.0.0/8,
// where the service runs.
bool writeGnomeProxySetting(const QString& home, const QString& pacFile) {
  const QDir settings(home + QStringLiteral("/config/glib-2.0/settings"));
  if (!settings.mkpath(QStringLiteral("."))) return false;
  QFile keyfile(settings.filePath(QStringLiteral("keyfile")));
  return keyfile.open(QIODevice::WriteOnly) &&
         keyfile.write("[system/proxy]\nmode='auto'\nautoconfig-url='file://" + QFile::encodeName(pacFile) +
                       "'\nignore-hosts=@as []\n") > 0;
}

bool writePacFile(const QString& path, const ForwardProxy& proxy) {
  QFile pac(path);
  return pac.open(QIODevice::WriteOnly) && pac.write("function FindProxyForURL(url, host) { return \"PROXY " +
                                                     proxy.address().toLatin1() + "\"; }\n") > 0;
}

// Every regular file under the folder with its bytes, by path.
QList<std::pair<QString, QByteArray>> filesUnder(const QString& folder) {
  QList<std::pair<QString, QByteArray>> files;
  QDirIterator walk(folder, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
  while (walk.hasNext()) {
    QFile file(walk.next());
    if (file.open(QIODevice::ReadOnly)) files.append({file.fileName(), file.readAll()});
  }
  return files;
}

// The service's received requests that squid did not pass on with the login and the service's own answer, one
// logged request for each, as "POST /api/v1/...": empty when every one went through the proxy.
QStringList notThroughTheProxy(const QJsonArray& journal, QList<ForwardProxy::Request> passed, const QString& origin,
                               const QString& user) {
  QStringList missing;
  for (const QJsonValue& value : journal) {
    const QJsonObject entry = value.toObject();
    const QString method = entry["method"].toString();
    const QString url = origin + entry["path"].toString();
    const int status = entry["status"].toInt();
    const auto found = std::find_if(passed.begin(), passed.end(), [&](const ForwardProxy::Request& request) {
      return request.method == method && request.url.section(u'?', 0, 0) == url && request.status == status &&
             request.user == user;
    });
    if (found == passed.end()) {
      missing << QStringLiteral("%1 %2 (%3)").arg(method, entry["path"].toString()).arg(status);
    } else {
      passed.erase(found);
    }
  }
  return missing;
}

}  // namespace

class TestProxySession : public DesktopSuite {
  Q_OBJECT

 private slots:
  void signInThroughAProxyWantingALogin() {
    QElapsedTimer took;
    took.start();
    DevService& service = stage().service;
    // Made for this run, so that finding it anywhere can only mean a leak of this run's login.
    const QString password = u"canary-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString wrongPassword = u"wrong-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Of this run too: a sealed value, or a log line, holds it only when it holds the login.
    const QString user = u"dana-" + QUuid::createUuid().toString(QUuid::WithoutBraces).left(8);
    ForwardProxy proxy({.login = ForwardProxy::Login{user, password}});
    QVERIFY2(proxy.isRunning(), qPrintable(proxy.errorString()));

    QTemporaryDir outside;
    const QString pacFile = outside.filePath(QStringLiteral("proxy.pac"));
    QVERIFY(writePacFile(pacFile, proxy));
    QTemporaryDir home;
    QVERIFY(writeGnomeProxySetting(home.path(), pacFile));
    QProcessEnvironment gnome;
    gnome.insert(QStringLiteral("DESKTOP_SESSION"), QStringLiteral("gnome"));
    gnome.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("keyfile"));
    CloseRequester closer(stage().x.display());
    QVERIFY(closer.isConnected());

    QByteArray output;
    {
      DesktopProgram first(stage(), home.path(), {}, gnome);
      DesktopWindow window(stage());
      QVERIFY2(window.find(), "the window never showed");
      QVERIFY(window.shows(QStringLiteral("Welcome to Vantrel")));
      QVERIFY(window.click(QStringLiteral("Sign in to your account"), control::kButton));

      // The sign-in's first request meets the proxy's 407: the sheet asks, over the welcome screen, the focus in the
      // user name.
      QVERIFY(window.shows(kSheetTitle));
      QVERIFY(window.shows(kUserField));
      QVERIFY2(window.tree().inViewNow(kSheet), qPrintable(window.tree().describe()));
      QVERIFY(!window.tree().inViewNow(kRefused));
      QVERIFY(typeKeys(stage().x, user));
      QThread::msleep(300);  // the typed name drawn
      const QString picture = QDir(QCoreApplication::applicationDirPath()).filePath("proxy_sign_in_sheet.png");
      QVERIFY(stage().x.grab(QStringLiteral("root")).save(picture));
      qInfo("the sheet as it showed: %s", qPrintable(picture));
      // On to the password as a user goes there from the name: Tab.
      QVERIFY(stage().x.pressKeys(QStringLiteral("Tab"), 1));
      QVERIFY(typeKeys(stage().x, wrongPassword));
      QVERIFY(stage().x.pressKeys(QStringLiteral("Return"), 1));

      // Refused: asked again, the name kept and the focus in the password.
      QVERIFY(window.shows(kRefused));
      QVERIFY(window.tree().inViewNow(kSheetTitle));
      QVERIFY(typeKeys(stage().x, password));
      QVERIFY(stage().x.pressKeys(QStringLiteral("Return"), 1));

      QVERIFY(walkThroughOnboardingAfterSignIn(window));
      QVERIFY(!window.tree().inViewNow(kSheet));
      QVERIFY(pickFirstProject(window));
      QVERIFY(window.click(control::kStart, control::kButton));
      QVERIFY(stage().receivedTracking("start"));
      QVERIFY2(stage().receivedScreenshots(1, 20000), "the start's first screenshot never came");
      QVERIFY(window.click(control::kStop, control::kButton));
      QVERIFY(stage().receivedTracking("stop"));

      QVERIFY(closer.requestClose(stage().x.waitForWindow(QStringLiteral("Vantrel Desktop"))));
      const std::optional<int> exitCode = first.waitForExit(kExitDeadlineMs);
      output += first.stop();
      QVERIFY2(exitCode, "the first run did not end by itself after the close, or crashed");
      QCOMPARE(*exitCode, 0);
    }

    // Nothing got through before the login: the sign-in's first request was refused (407) without one and with the
    // wrong one, and only then let through with it.
    const QList<ForwardProxy::Request> firstRun = proxy.accessLog();
    const auto firstPassed =
        std::find_if(firstRun.cbegin(), firstRun.cend(), [](const auto& request) { return request.status != 407; });
    QVERIFY2(firstPassed != firstRun.cend(), "squid let no request through");
    QCOMPARE(firstPassed->user, user);
    QVERIFY(firstPassed->url.endsWith(QStringLiteral("/api/v1/auth/desktop/init")));
    const auto refusedWith = [&](const QString& login) {
      return std::any_of(firstRun.cbegin(), firstPassed, [&](const auto& request) { return request.user == login; });
    };
    QVERIFY2(refusedWith(QString()), "no request was asked for the login");
    QVERIFY2(refusedWith(user), "the wrong password never reached the proxy");

    std::optional<QJsonObject> prefs = ProgramPrefs(home.path()).read();
    QVERIFY(prefs);
    QVERIFY2(ProgramPrefs::contains(*prefs, QStringLiteral("proxy_login")), "the login was not kept");
    const QString sealed = prefs->value(QStringLiteral("vantrel.proxy_login")).toString();
    QVERIFY(!sealed.isEmpty());
    QVERIFY2(!sealed.contains(password) && !sealed.contains(user), "the kept login is not sealed");

    // The next start: signed in, the kept login given to the proxy, never a question.
    const qsizetype profilesBefore = service.journal(QStringLiteral("/api/v1/users/me")).size();
    QVERIFY(DesktopWindow(stage()).waitUntilGone());
    {
      QElapsedTimer running;
      running.start();
      DesktopProgram second(stage(), home.path(), {}, gnome);
      DesktopWindow window(stage());
      QVERIFY2(window.find(), "the window never showed");
      QVERIFY(window.shows(control::kStart, control::kButton));
      QTRY_VERIFY_WITH_TIMEOUT(service.journal(QStringLiteral("/api/v1/users/me")).size() > profilesBefore, 10000);
      while (running.elapsed() < 10000) {
        QVERIFY2(!window.tree().inViewNow(kSheet) && !window.tree().inViewNow(kSheetTitle),
                 "the next start asked for the kept proxy login");
        QThread::msleep(250);
      }
      QVERIFY(second.isRunning());
      QVERIFY(closer.requestClose(stage().x.waitForWindow(QStringLiteral("Vantrel Desktop"))));
      const std::optional<int> exitCode = second.waitForExit(kExitDeadlineMs);
      output += second.stop();
      QVERIFY2(exitCode, "the second run did not end by itself after the close, or crashed");
      QCOMPARE(*exitCode, 0);
    }

    // Each request the service received, from both runs, squid passed on with the login and the service's answer.
    // Squid logs a request once it has ended; the programs are gone, so every one has.
    const QJsonArray received = service.journal();
    QVERIFY(!received.isEmpty());
    QStringList missing;
    const bool allThrough = QTest::qWaitFor(
        [&] { return (missing = notThroughTheProxy(received, proxy.accessLog(), service.origin(), user)).isEmpty(); },
        5000);
    QVERIFY2(allThrough, qPrintable(u"not through the proxy with the login: " + missing.join(u", ")));

    // No trace of either password, nor of them as a Basic login carries them, in what the programs printed, in their
    // home or in the service's data.
    QList<std::pair<QString, QByteArray>> places = filesUnder(home.path()) + filesUnder(service.dataDir());
    QVERIFY2(std::any_of(places.cbegin(), places.cend(),
                         [&](const auto& place) { return place.first == ProgramPrefs(home.path()).path(); }),
             "the walk of the home folder missed the preferences");
    places.prepend({QStringLiteral("the programs' output"), output});
    for (const QString& secret : {password, wrongPassword}) {
      const QList<std::pair<QString, QByteArray>> forms{
          {QStringLiteral("in the clear"), secret.toUtf8()},
          {QStringLiteral("in base64"), secret.toUtf8().toBase64()},
          {QStringLiteral("as a Basic login"), (user + u':' + secret).toUtf8().toBase64()},
      };
      for (const auto& [place, bytes] : places) {
        for (const auto& [form, pattern] : forms) {
          QVERIFY2(!bytes.contains(pattern), qPrintable(QStringLiteral("%1 holds a password %2").arg(place, form)));
        }
      }
    }
    // The proxy's log lines name the proxy; no line, the app's or Qt's, names the user.
    qsizetype namingTheProxy = 0;
    for (const QByteArray& line : output.split('\n')) {
      QVERIFY2(!line.contains(user.toUtf8()), line.constData());
      if (line.contains("[Proxy]") && line.contains(proxy.address().toUtf8())) ++namingTheProxy;
    }
    QVERIFY2(namingTheProxy > 0, "no [Proxy] line names the proxy");
    qInfo("took %lld ms", took.elapsed());
  }
};

QTEST_MAIN(TestProxySession)
#include "test_proxy_session.moc"
