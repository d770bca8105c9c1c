#include "await_task.h"
#include "core/signal_wait.h"
#include "log_capture.h"
#include "virtual_time.h"

#include <QTest>

#include <stdexcept>

using namespace std::chrono_literals;
using vantrel::taskWithin;
using vantrel::test::LogCapture;
using vantrel::test::VirtualTime;

namespace {

QCoro::Task<> takes(VirtualTime* time, std::chrono::milliseconds length, bool fails, bool* done) {
  co_await time->sleep(length);
  *done = true;
  if (fails) throw std::runtime_error("the disk is full");
}

}  // namespace

// A wait for a task with a bound, on virtual time: the wait ends with the task or at the bound, whichever comes first,
// and a task cut off by the bound still runs to its end.
class TestTaskWithin : public QObject {
  Q_OBJECT

 private slots:
  void endsWithTheTaskOrAtTheBound_data() {
    QTest::addColumn<std::chrono::milliseconds>("length");
    QTest::addColumn<bool>("fails");
    QTest::addColumn<bool>("inTime");
    QTest::newRow("done within the bound") << std::chrono::milliseconds(1s) << false << true;
    QTest::newRow("done past the bound") << std::chrono::milliseconds(3s) << false << false;
    QTest::newRow("failing within the bound") << std::chrono::milliseconds(1s) << true << false;
  }
  void endsWithTheTaskOrAtTheBound() {
    QFETCH(std::chrono::milliseconds, length);
    QFETCH(bool, fails);
    QFETCH(bool, inTime);
    VirtualTime time;
    LogCapture logs;
    bool done = false;
    QCoro::Task<bool> waiting = taskWithin(takes(&time, length, fails, &done), QStringLiteral("Test"), time, 2s);

    time.advance(2s - 1ms);
    QCOMPARE(waiting.isReady(), inTime);
    time.advance(1ms);
    QVERIFY(waiting.isReady());
    QCOMPARE(vantrel::test::awaitTask(std::move(waiting)), inTime);
    QCOMPARE(logs.count(QStringLiteral("unhandled error in background task")), fails ? 1 : 0);

    time.advance(length);
    QVERIFY(done);
  }
};

QTEST_GUILESS_MAIN(TestTaskWithin)
#include "test_task_within.moc"
