// The programs the tests start meet nothing of the desktop session the tests were started from. On a developer's
// machine a session bus is at hand: named in the shell, waiting in the runtime folder, or started on demand by
// dbus-launch. A program that reached it would ask the keychain there, and a keychain waiting for its unlock keeps
// the caller until the program gives up on it. The developer's bus here is as such a keychain: it takes each
// connection and never answers.
#include "desktop_run.h"
#include "isolated_environment.h"
#include "program_prefs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <optional>
#include <utility>
#include <vector>

using namespace vantrel::test;

namespace {

enum class BusFound { NamedInTheShell, InTheRuntimeFolder, StartedOnDemand };

// The developer's desktop, in the test's own environment as a shell has it, while this object lives: the screen,
// dbus-launch first on PATH (it notes each start and starts nothing), and the bus found as `found` says.
class DeveloperDesktop {
 public:
  DeveloperDesktop(BusFound found, const QString& display) {
    const QDir folder(m_folder.path());
    folder.mkpath(QStringLiteral("runtime"));
    folder.mkpath(QStringLiteral("bin"));
    QFile::setPermissions(folder.filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QObject::connect(&m_bus, &QLocalServer::newConnection, [this] {
      // Held open, unanswered: the server closes them when it goes.
      while (m_bus.nextPendingConnection()) ++m_connections;
    });
    m_bus.listen(folder.filePath(QStringLiteral("runtime/bus")));

    QFile launcher(folder.filePath(QStringLiteral("bin/dbus-launch")));
    if (launcher.open(QIODevice::WriteOnly)) {
      launcher.write("#!/bin/sh\necho \"$*\" >> '" + startsPath().toUtf8() + "'\nexit 1\n");
      launcher.close();
      launcher.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    set("DISPLAY", display.toUtf8());
    set("PATH", folder.filePath(QStringLiteral("bin")).toUtf8() + ':' + qgetenv("PATH"));
    const QByteArray runtime = folder.filePath(QStringLiteral("runtime")).toUtf8();
    switch (found) {
      case BusFound::NamedInTheShell:
        set("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + runtime + "/bus");
        set("XDG_RUNTIME_DIR", runtime);
        break;
      case BusFound::InTheRuntimeFolder:
        set("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
        set("XDG_RUNTIME_DIR", runtime);
        break;
      case BusFound::StartedOnDemand:
        set("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
        set("XDG_RUNTIME_DIR", std::nullopt);
        break;
    }
  }

  ~DeveloperDesktop() {
    for (const auto& [name, value] : m_saved) {
      if (value) {
        qputenv(name.constData(), *value);
      } else {
        qunsetenv(name.constData());
      }
    }
  }

  DeveloperDesktop(const DeveloperDesktop&) = delete;
  DeveloperDesktop& operator=(const DeveloperDesktop&) = delete;

  bool isReady() const {
    return m_bus.isListening() && QFileInfo(m_folder.filePath(QStringLiteral("bin/dbus-launch"))).isExecutable();
  }
  // The connections made to the bus so far.
  int busConnections() {
    QCoreApplication::processEvents();
    return m_connections;
  }
  // What dbus-launch was started with, one line a start.
  QByteArray startsOnDemand() const {
    QFile starts(startsPath());
    return starts.open(QIODevice::ReadOnly) ? starts.readAll() : QByteArray();
  }

 private:
  QString startsPath() const { return m_folder.filePath(QStringLiteral("started-on-demand")); }

  // Sets a variable of the test's own environment, or unsets it, keeping the test's value for later.
  void set(const char* name, const std::optional<QByteArray>& value) {
    m_saved.emplace_back(name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
    if (value) {
      qputenv(name, *value);
    } else {
      qunsetenv(name);
    }
  }

  QTemporaryDir m_folder;
  QLocalServer m_bus;
  int m_connections = 0;
  std::vector<std::pair<QByteArray, std::optional<QByteArray>>> m_saved;
};

}  // namespace

Q_DECLARE_METATYPE(BusFound)

class TestSessionIsolation : public DesktopSuite {
  Q_OBJECT

 private slots:
  void aStartedProgramMeetsNoBusOfTheDevelopers_data() {
    QTest::addColumn<BusFound>("found");
    QTest::newRow("named in the shell") << BusFound::NamedInTheShell;
    QTest::newRow("in the runtime folder") << BusFound::InTheRuntimeFolder;
    QTest::newRow("started on demand") << BusFound::StartedOnDemand;
  }

  // A sign-in stored by the token probe has the program's start reach for the tokens' key: in the key file, at
  // once, since no keychain answers where there is no bus.
  void aStartedProgramMeetsNoBusOfTheDevelopers() {
    QFETCH(BusFound, found);
    DeveloperDesktop desktop(found, stage().x.display());
    QVERIFY(desktop.isReady());
    QTemporaryDir home;

    QProcess probe;
    probe.setProcessEnvironment(isolatedEnvironment(home.path()));
    probe.start(QStringLiteral(TOKEN_PROBE_PATH), {QFileInfo(ProgramPrefs(home.path()).path()).absolutePath(),
                                                   QStringLiteral("sign-in"), stage().service.issueAccessToken()});
    // The bus takes connections meanwhile, so that one made would show, not block the probe.
    QVERIFY2(QTest::qWaitFor([&probe] { return probe.state() == QProcess::NotRunning; }, 30000),
             "the token probe is still running");
    QCOMPARE(probe.readAllStandardOutput().trimmed(), QByteArray("signed in"));

    DesktopProgram program(stage().x, home.path(), stage().service.origin());
    const bool toldWhereTheKeyIs =
        QTest::qWaitFor([&program] { return program.output().contains("the tokens' key is kept"); }, 20000);
    const QByteArray output = program.stop();
    QVERIFY2(toldWhereTheKeyIs, output.constData());
    QCOMPARE(desktop.busConnections(), 0);
    QCOMPARE(desktop.startsOnDemand(), QByteArray());
    QVERIFY2(output.contains("the tokens' key is kept in the key file"), output.constData());
    QVERIFY2(!output.contains("the keychain did not answer in time"), output.constData());
  }
};

QTEST_MAIN(TestSessionIsolation)
#include "test_session_isolation.moc"
