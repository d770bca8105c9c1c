#include "await_task.h"
#include "virtual_time.h"

#include <QElapsedTimer>
#include <QTest>

using namespace std::chrono_literals;
using vantrel::test::awaitTask;
using vantrel::test::AwaitTimeout;
using vantrel::test::VirtualTime;

namespace {

// Resumes only when the test moves virtual time on, which awaitTask never does.
QCoro::Task<int> parked(VirtualTime* time, bool* finished) {
  co_await time->sleep(1h);
  *finished = true;
  co_return 7;
}

}  // namespace

// The test helper's own deadline: a task that nobody resumes must end the test promptly and say which task it
// was, instead of holding the program until CTest kills it.
class TestAwaitTask : public QObject {
  Q_OBJECT

 private slots:
  void aTaskThatNeverEndsFailsAtItsDeadline() {
    VirtualTime time;
    bool finished = false;
    QString message;
    QElapsedTimer wall;
    wall.start();

    QEXPECT_FAIL("", "the deadline is meant to pass here", Continue);
    try {
      awaitTask(parked(&time, &finished), "the parked task", 50ms);
      QFAIL("awaitTask returned from a task that had not ended");
    } catch (const AwaitTimeout& timeout) {
      message = QString::fromUtf8(timeout.what());
    }

    QVERIFY2(wall.elapsed() < 5000, qPrintable(QString::number(wall.elapsed()) + " ms"));
    QVERIFY2(message.contains("the parked task did not finish within 50 ms"), qPrintable(message));
    QVERIFY2(message.contains("test_await_task.cpp:"), qPrintable(message));

    // It may still end afterwards; what it then reaches of the abandoned wait must still be there.
    time.advance(1h);
    QVERIFY(finished);
  }

  // The lvalue form gives the task back untouched, so a test can wait for it again once it can end.
  void aTaskAwaitedAgainAfterItsDeadlineGivesItsValue() {
    VirtualTime time;
    bool finished = false;
    auto task = parked(&time, &finished);

    QEXPECT_FAIL("", "the deadline is meant to pass here", Continue);
    QVERIFY_THROWS_EXCEPTION(AwaitTimeout, awaitTask(task, "the parked task", 20ms));
    time.advance(1h);

    QCOMPARE(awaitTask(task, "the same task, now ended", 1s), 7);
  }
};

QTEST_GUILESS_MAIN(TestAwaitTask)
#include "test_await_task.moc"
