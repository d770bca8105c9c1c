#include "single_instance.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using vantrel::SingleInstance;

namespace {

constexpr auto kOthersMayAccess = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                  QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

// Another start of the program, as a process of its own (see single_instance_program.cpp).
class OtherStart {
 public:
  OtherStart(const QString& folder, int askMs) {
    m_process.start(QStringLiteral(SINGLE_INSTANCE_PROGRAM), {folder, QString::number(askMs)});
  }
  ~OtherStart() {
    m_process.kill();
    m_process.waitForFinished(5000);
  }

  // The next line it prints; empty when none comes within 5 s. The test's event loop runs meanwhile.
  QByteArray nextLine() {
    if (!QTest::qWaitFor([this] { return m_process.canReadLine(); }, 5000)) return {};
    return m_process.readLine().trimmed();
  }
  // Its exit code once it ends within `timeoutMs`; -1 when it is still running or crashed.
  int exitCode(int timeoutMs) {
    if (!QTest::qWaitFor([this] { return m_process.state() == QProcess::NotRunning; }, timeoutMs)) return -1;
    return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
  }
  void killHard() {
    m_process.kill();
    m_process.waitForFinished(5000);
  }

 private:
  QProcess m_process;
};

}  // namespace

class TestInstanceClaim : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    m_root = std::make_unique<QTemporaryDir>();
    // Each test's socket in a runtime folder of its own, private to the user as a session's is; the other starts
    // inherit it.
    QVERIFY(QDir(m_root->path()).mkdir("runtime"));
    QVERIFY(QFile::setPermissions(m_root->filePath("runtime"),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    qputenv("XDG_RUNTIME_DIR", m_root->filePath("runtime").toLocal8Bit());
    m_folder = m_root->filePath("data/Vantrel/Vantrel");
  }

  void theFirstClaimWinsUntilItsHolderEnds() {
    {
      SingleInstance first(m_folder);
      QCOMPARE(first.claim(), SingleInstance::Claim::Won);
      QVERIFY(QFileInfo(m_folder).isDir());
      QCOMPARE(QFileInfo(m_folder).permissions() & kOthersMayAccess, 0);

      // A program runs for days: its lock is never too old to hold.
      QFile lock(first.lockFilePath());
      QVERIFY(lock.open(QIODevice::ReadWrite));
      QVERIFY(lock.setFileTime(QDateTime::currentDateTime().addDays(-3), QFileDevice::FileModificationTime));
      lock.close();

      SingleInstance sameProcess(m_folder);
      QCOMPARE(sameProcess.claim(), SingleInstance::Claim::Held);

      // The holder does not listen: the other start gives up after its deadline, saying so by its exit code.
      OtherStart other(m_folder, 1000);
      QCOMPARE(other.nextLine(), QByteArray("held"));
      QElapsedTimer waited;
      waited.start();
      QCOMPARE(other.exitCode(5000), 1);
      QVERIFY2(waited.elapsed() >= 500, "it gave up before the holder could have answered");
    }
    SingleInstance next(m_folder);
    QCOMPARE(next.claim(), SingleInstance::Claim::Won);
  }

  void aKilledHoldersLockAndSocketAreTakenOver() {
    OtherStart holder(m_folder, 0);
    QCOMPARE(holder.nextLine(), QByteArray("won"));
    SingleInstance mine(m_folder);
    QCOMPARE(mine.claim(), SingleInstance::Claim::Held);

    holder.killHard();
    QVERIFY(QFile::exists(mine.lockFilePath()));
    QVERIFY(QFileInfo::exists(SingleInstance::socketPath(m_folder)));

    QCOMPARE(mine.claim(), SingleInstance::Claim::Won);
    QVERIFY2(mine.listen(), qPrintable(mine.errorString()));
    QCOMPARE(QFileInfo(SingleInstance::socketPath(m_folder)).permissions() & kOthersMayAccess, 0);

    QSignalSpy shows(&mine, &SingleInstance::showRequested);
    OtherStart later(m_folder, 5000);
    QCOMPARE(later.nextLine(), QByteArray("held"));
    QCOMPARE(later.exitCode(10000), 0);
    QCOMPARE(shows.count(), 1);
  }

  // A holder still making its window listens only a moment after it took the lock; the later start asks again.
  void aLaterStartWaitsForAHolderThatIsStillStarting() {
    SingleInstance holder(m_folder);
    QCOMPARE(holder.claim(), SingleInstance::Claim::Won);
    QSignalSpy shows(&holder, &SingleInstance::showRequested);
    OtherStart later(m_folder, 5000);
    QCOMPARE(later.nextLine(), QByteArray("held"));
    QTest::qWait(1000);
    QVERIFY(holder.listen());
    QCOMPARE(later.exitCode(10000), 0);
    QCOMPARE(shows.count(), 1);
  }

  void onlyTheShowRequestIsAnswered_data() {
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<bool>("answered");
    QTest::addColumn<bool>("stalls");  // sends nothing more that the holder could decide on
    QTest::newRow("the request") << QByteArray("show\n") << true << false;
    QTest::newRow("the request twice in one connection") << QByteArray("show\nshow\n") << true << false;
    QTest::newRow("an unknown request") << QByteArray("hello\n") << false << false;
    QTest::newRow("the request with more on its line") << QByteArray("showx\n") << false << false;
    QTest::newRow("the request after too many bytes") << QByteArray(40, ' ') + "show\n" << false << false;
    QTest::newRow("a flood without a line end") << QByteArray(256 * 1024, 's') << false << false;
    QTest::newRow("the request without its line end, then silence") << QByteArray("show") << false << true;
    QTest::newRow("silence") << QByteArray() << false << true;
  }

  void onlyTheShowRequestIsAnswered() {
    QFETCH(QByteArray, sent);
    QFETCH(bool, answered);
    QFETCH(bool, stalls);
    SingleInstance holder(m_folder);
    QCOMPARE(holder.claim(), SingleInstance::Claim::Won);
    QVERIFY(holder.listen());
    QSignalSpy shows(&holder, &SingleInstance::showRequested);

    QLocalSocket peer;
    peer.connectToServer(SingleInstance::socketPath(m_folder));
    QVERIFY(peer.waitForConnected(1000));
    peer.write(sent);
    QElapsedTimer connected;
    connected.start();
    QByteArray answer;
    // Whatever it sent, the holder ends the connection: at its deadline for a peer that stalls, else as soon as
    // it has read enough to decide, without taking in a flood first.
    QTRY_VERIFY_WITH_TIMEOUT((answer += peer.readAll(), peer.state() == QLocalSocket::UnconnectedState),
                             SingleInstance::kPeerDeadlineMs + 3000);
    answer += peer.readAll();
    if (!stalls) QCOMPARE_LT(connected.elapsed(), SingleInstance::kPeerDeadlineMs);
    QCOMPARE(answer, answered ? QByteArray(SingleInstance::kShownAnswer) : QByteArray());
    QCOMPARE(shows.count(), answered ? 1 : 0);

    // The holder still answers the next start.
    QLocalSocket next;
    next.connectToServer(SingleInstance::socketPath(m_folder));
    QVERIFY(next.waitForConnected(1000));
    next.write(SingleInstance::kShowRequest);
    QTRY_VERIFY_WITH_TIMEOUT(next.canReadLine(), 3000);
    QCOMPARE(next.readLine(), QByteArray(SingleInstance::kShownAnswer));
    QCOMPARE(shows.count(), answered ? 2 : 1);
  }

 private:
  std::unique_ptr<QTemporaryDir> m_root;
  QString m_folder;
};

QTEST_GUILESS_MAIN(TestInstanceClaim)
#include "test_instance_claim.moc"
