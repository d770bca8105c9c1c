#include "isolated_environment.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

class TestPrefsCrashSafety : public QObject {
  Q_OBJECT

 private slots:
  void aKilledWriterLeavesAWholeFile() {
    QTemporaryDir dir;
    QTemporaryDir home;
    const QProcessEnvironment environment = vantrel::test::isolatedEnvironment(home.path());
    const QString file = dir.filePath("vantrel_prefs.json");
    const QRegularExpression written(QStringLiteral("^n=(\\d+);x{20000}$"));
    QRandomGenerator random(20261216);
    qint64 lastSeen = 0;
    int killsMidRun = 0;
    int killsAfterProgress = 0;

    for (int kill = 0; kill < 300; ++kill) {
      QProcess writer;
      writer.setProcessEnvironment(environment);
      writer.start(QStringLiteral(PREFS_WRITER_PATH), {dir.path()});
      QVERIFY2(writer.waitForReadyRead(10000), "the writer never became ready");
      QThread::usleep(random.bounded(0, 25000));
      if (writer.state() == QProcess::Running) ++killsMidRun;
      writer.kill();
      QVERIFY(writer.waitForFinished(10000));

      if (!QFile::exists(file)) {
        QCOMPARE(lastSeen, 0);  // killed before its first write landed
        continue;
      }
      QFile prefs(file);
      QVERIFY(prefs.open(QIODevice::ReadOnly));
      QJsonParseError error;
      const QJsonDocument document = QJsonDocument::fromJson(prefs.readAll(), &error);
      QVERIFY2(error.error == QJsonParseError::NoError,
               qPrintable(QString("kill %1: %2").arg(kill).arg(error.errorString())));
      const auto match = written.match(document.object().value("vantrel.live_session").toString());
      QVERIFY2(match.hasMatch(), qPrintable(QString("kill %1: a value that was never written").arg(kill)));
      const qint64 count = match.captured(1).toLongLong();
      QVERIFY2(count >= lastSeen, "a kill lost writes that had already landed");
      if (count > lastSeen) ++killsAfterProgress;
      lastSeen = count;
    }
    QVERIFY(killsMidRun > 250);
    // Most runs wrote before they were killed: the kills fell into a stream of writes, not before it.
    QVERIFY2(killsAfterProgress > 150,
             qPrintable(QString("only %1 runs wrote before the kill").arg(killsAfterProgress)));
  }

  // Whatever moment a kill hits while signing in and out, the file holds a whole session or none: never a
  // refresh token without its access token, which the next user's sign-in would inherit.
  void aKilledSignInOrLogOutLeavesAWholeSessionOrNone() {
    QTemporaryDir dir;
    QTemporaryDir home;
    const QProcessEnvironment environment = vantrel::test::isolatedEnvironment(home.path());
    const QString file = dir.filePath("vantrel_prefs.json");
    QRandomGenerator random(20261217);
    int signedOut = 0;
    int signedIn = 0;
    for (int kill = 0; kill < 150; ++kill) {
      QProcess writer;
      writer.setProcessEnvironment(environment);
      writer.start(QStringLiteral(PREFS_WRITER_PATH), {dir.path(), QStringLiteral("session")});
      QVERIFY2(writer.waitForReadyRead(10000), "the writer never became ready");
      QThread::usleep(random.bounded(0, 25000));
      writer.kill();
      QVERIFY(writer.waitForFinished(10000));
      if (!QFile::exists(file)) continue;

      QFile prefs(file);
      QVERIFY(prefs.open(QIODevice::ReadOnly));
      const QJsonObject stored = QJsonDocument::fromJson(prefs.readAll()).object();
      const bool access = stored.contains("vantrel.access_token");
      const bool expiry = stored.contains("vantrel.token_expiry");
      const bool refresh = stored.contains("vantrel.refresh_token");
      QVERIFY2(access == expiry, qPrintable(QString("kill %1: a token without its expiry, or the reverse").arg(kill)));
      QVERIFY2(!refresh || access, qPrintable(QString("kill %1: a refresh token outlived its session").arg(kill)));
      ++(access ? signedIn : signedOut);
    }
    // The kills fell both into sessions and between them.
    QVERIFY2(signedIn > 20 && signedOut >= 3, qPrintable(QString("%1 in, %2 out").arg(signedIn).arg(signedOut)));
  }
};

QTEST_GUILESS_MAIN(TestPrefsCrashSafety)
#include "test_prefs_crash_safety.moc"
