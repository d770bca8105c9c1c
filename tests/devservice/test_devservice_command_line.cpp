#include "dev_service.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using vantrel::test::DevService;

// How the program takes its command line: what it refuses, it refuses before listening anywhere.
class TestDevServiceCommandLine : public QObject {
  Q_OBJECT

  struct Run {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
  };

  static Run run(const QStringList& arguments) {
    QTemporaryDir dataDir;
    QProcess process;
    process.start(QStringLiteral(VANTREL_DEVSERVICE_PATH),
                  QStringList{QStringLiteral("--data-dir"), dataDir.path()} + arguments);
    if (!process.waitForFinished(5000)) {
      process.kill();
      process.waitForFinished();
      return {};
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput(),
            process.readAllStandardError()};
  }

 private slots:
  void refusedCommandLines_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("reason");
    QTest::newRow("all IPv4 interfaces") << QStringList{"--host", "0.0.0.0"} << "--allow-remote";
    QTest::newRow("all IPv6 interfaces") << QStringList{"--host", "::"} << "--allow-remote";
    QTest::newRow("a network address") << QStringList{"--host", "192.0.2.10"} << "--allow-remote";
    QTest::newRow("a host name") << QStringList{"--host", "devbox.example"} << "--allow-remote";
    QTest::newRow("port out of range") << QStringList{"--port", "70000"} << "--port";
    QTest::newRow("port not a number") << QStringList{"--port", "http"} << "--port";
    QTest::newRow("zero token lifetime") << QStringList{"--token-lifetime", "0"} << "--token-lifetime";
    QTest::newRow("zero request time-out") << QStringList{"--request-timeout", "0"} << "--request-timeout";
    QTest::newRow("missing value") << QStringList{"--port"} << "needs a value";
    QTest::newRow("unknown option") << QStringList{"--frobnicate"} << "unknown option";
  }

  void refusedCommandLines() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, reason);
    const Run result = run(arguments);
    QCOMPARE(result.exitCode, 2);
    QVERIFY2(result.err.contains(reason.toUtf8()), result.err.constData());
    QVERIFY(!result.out.contains("listening"));
  }

  void aPortInUseIsNotShared() {
    DevService first;
    QVERIFY2(first.isRunning(), qPrintable(first.errorString()));
    const Run second = run({"--port", QString::number(QUrl(first.origin()).port())});
    QCOMPARE(second.exitCode, 1);
    QVERIFY2(second.err.contains("cannot listen"), second.err.constData());
    QVERIFY(first.reset());
  }

  void helpDescribesTheOptions() {
    const Run help = run({"--help"});
    QCOMPARE(help.exitCode, 0);
    for (const char* option : {"--host", "--port", "--data-dir", "--auto-approve", "--token-lifetime",
                               "--request-timeout", "--allow-remote"}) {
      QVERIFY2(help.out.contains(option), option);
    }
  }
};

QTEST_GUILESS_MAIN(TestDevServiceCommandLine)
#include "test_devservice_command_line.moc"
