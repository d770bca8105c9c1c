#include "await_task.h"
#include "core/timers.h"
#include "virtual_time.h"

#include <QElapsedTimer>
#include <QTest>

#include <memory>

using namespace std::chrono_literals;
using vantrel::QtTimers;
using vantrel::TimerHandle;
using vantrel::Timers;
using vantrel::test::VirtualTime;

// The real timers, on real time: every interval here is a few milliseconds, so the whole program stays well under
// a second. Whether a timer stopped is shown by a later one-off timer on the same loop: Qt fires due timers in
// the order they fall due, so a timer still running would fire before it.

namespace {

constexpr Timers::Duration kTick = 5ms;
constexpr int kPatience = 2000;  // ms; a deadline for a slow machine, never waited out when things work

// Runs the event loop until a timer set now, `after` from now, has fired.
bool letTimeGoBy(Timers& timers, Timers::Duration after) {
  bool done = false;
  auto sentinel = timers.singleShot(after, [&done] { done = true; });
  return QTest::qWaitFor([&done] { return done; }, kPatience);
}

// Sleeps on the real timers, then parks on virtual time that the test moves on by hand. A real timer that fired
// a second time would resume the coroutine out of its parking place.
QCoro::Task<> sleepThenPark(Timers* real, VirtualTime* park, int* woke) {
  co_await real->sleep(kTick);
  ++*woke;
  co_await park->sleep(1h);
  ++*woke;
}

QCoro::Task<int> sleepTimes(Timers* timers, int times) {
  int done = 0;
  for (int i = 0; i < times; ++i) {
    co_await timers->sleep(kTick);
    ++done;
  }
  co_return done;
}

}  // namespace

class TestQtTimers : public QObject {
  Q_OBJECT

 private slots:
  void aPeriodicTimerStopsWhenItsHandleDies_data() {
    QTest::addColumn<bool>("fromItsOwnCallback");
    QTest::newRow("handle dropped by its owner") << false;
    QTest::newRow("handle dropped inside its own callback") << true;
  }

  void aPeriodicTimerStopsWhenItsHandleDies() {
    QFETCH(bool, fromItsOwnCallback);
    QtTimers timers;
    int fired = 0;
    std::unique_ptr<TimerHandle> ticker;
    ticker = timers.periodic(kTick, [&] {
      if (++fired == 3 && fromItsOwnCallback) ticker.reset();
    });

    QTRY_VERIFY_WITH_TIMEOUT(fired >= 3, kPatience);
    ticker.reset();
    const int atStop = fired;
    QVERIFY(letTimeGoBy(timers, 4 * kTick));

    QCOMPARE(fired, atStop);
    if (fromItsOwnCallback) QCOMPARE(fired, 3);
  }

  void aSingleShotFiresOnce_data() {
    QTest::addColumn<Timers::Duration>("delay");
    QTest::addColumn<bool>("dropped");
    QTest::addColumn<int>("expected");
    QTest::newRow("kept") << kTick << false << 1;
    QTest::newRow("handle dropped before it is due") << kTick << true << 0;
    // A deadline reckoned from a bound that has passed already: due at once, not never.
    QTest::newRow("due in the past") << -kTick << false << 1;
  }

  void aSingleShotFiresOnce() {
    QFETCH(Timers::Duration, delay);
    QFETCH(bool, dropped);
    QFETCH(int, expected);
    QtTimers timers;
    int fired = 0;
    auto once = timers.singleShot(delay, [&fired] { ++fired; });
    if (dropped) once.reset();

    QVERIFY(letTimeGoBy(timers, 4 * kTick));

    QCOMPARE(fired, expected);
  }

  // The sleeping coroutine is resumed from inside the timer's callback and drops that very timer as it wakes;
  // a loop of sleeps then starts each next timer from inside the one before.
  void sleepResumesTheCoroutineFromInsideItsOwnTimer() {
    QtTimers timers;
    QElapsedTimer wall;
    wall.start();
    QCOMPARE(vantrel::test::awaitTask(sleepTimes(&timers, 3), "three sleeps in a row", 2s), 3);
    QVERIFY(wall.elapsed() >= 3 * kTick.count());
  }

  void aSleepResumesOnlyOnce() {
    QtTimers timers;
    VirtualTime park;
    int woke = 0;
    auto task = sleepThenPark(&timers, &park, &woke);

    QTRY_COMPARE_WITH_TIMEOUT(woke, 1, kPatience);
    QVERIFY(letTimeGoBy(timers, 4 * kTick));
    QCOMPARE(woke, 1);

    park.advance(1h);
    QCOMPARE(woke, 2);
    QVERIFY(task.isReady());
  }
};

QTEST_GUILESS_MAIN(TestQtTimers)
#include "test_qt_timers.moc"
