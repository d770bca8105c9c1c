#include "virtual_time.h"

#include <QElapsedTimer>
#include <QTest>

using namespace std::chrono_literals;
using vantrel::test::VirtualTime;

namespace {

QCoro::Task<> sleepThenRecord(VirtualTime* time, std::chrono::milliseconds delay, QList<qint64>* woke) {
  const QDateTime start = time->now();
  co_await time->sleep(delay);
  woke->append(start.msecsTo(time->now()));
}

}  // namespace

class TestVirtualTime : public QObject {
  Q_OBJECT

 private slots:
  void periodicTimerFiresAtEveryInterval() {
    VirtualTime time;
    const QDateTime start = time.now();
    QList<qint64> firedAtMinutes;
    QElapsedTimer wall;
    wall.start();
    auto timer = time.periodic(10min, [&] { firedAtMinutes << start.secsTo(time.now()) / 60; });

    time.advance(35min);

    QCOMPARE(firedAtMinutes, (QList<qint64>{10, 20, 30}));
    QVERIFY(wall.elapsed() < 1000);
  }

  void aWallClockJumpMovesNeitherTimersNorTheSteadyReading() {
    VirtualTime time;
    int fired = 0;
    auto timer = time.singleShot(10s, [&] { ++fired; });
    const auto steady = time.steadyNow();
    const QDateTime wall = time.now();

    time.setNow(wall.addSecs(-3600));
    QCOMPARE(time.steadyNow(), steady);
    time.advance(9s);
    QCOMPARE(fired, 0);
    time.advance(1s);
    QCOMPARE(fired, 1);
    QCOMPARE(time.steadyNow() - steady, 10s);
    QCOMPARE(time.now(), wall.addSecs(-3600 + 10));
  }

  void destroyingTheHandleStopsTheTimer() {
    VirtualTime time;
    int fired = 0;
    auto timer = time.periodic(1s, [&] { ++fired; });
    time.advance(2s);
    timer.reset();
    time.advance(10s);
    QCOMPARE(fired, 2);
  }

  void timersFireInDueOrderAndMayStartTimers() {
    VirtualTime time;
    QStringList order;
    std::unique_ptr<vantrel::TimerHandle> chained;
    auto late = time.singleShot(3s, [&] { order << "3s"; });
    auto early = time.singleShot(1s, [&] {
      order << "1s";
      chained = time.singleShot(1s, [&] { order << "2s"; });
    });
    time.advance(5s);
    QCOMPARE(order, (QStringList{"1s", "2s", "3s"}));
  }

  void sleepResumesTheCoroutineAtItsDeadline() {
    VirtualTime time;
    QList<qint64> woke;
    auto first = sleepThenRecord(&time, 600ms, &woke);
    auto second = sleepThenRecord(&time, 300ms, &woke);
    time.advance(599ms);
    QCOMPARE(woke, (QList<qint64>{300}));
    time.advance(1ms);
    QCOMPARE(woke, (QList<qint64>{300, 600}));
  }
};

QTEST_GUILESS_MAIN(TestVirtualTime)
#include "test_virtual_time.moc"
