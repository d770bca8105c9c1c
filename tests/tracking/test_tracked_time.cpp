// A session's tracked time across its stretches, on virtual time: pauses are left out, a resume goes on from what
// it is given, and a wall clock set back or forward moves nothing.
#include "tracking/tracked_time.h"
#include "virtual_time.h"

#include <QTest>

using namespace std::chrono_literals;
using vantrel::TrackedTime;
using vantrel::test::VirtualTime;

class TestTrackedTime : public QObject {
  Q_OBJECT

 private slots:
  void stretchesAddUpWithoutThePauses() {
    VirtualTime time;
    TrackedTime tracked(time);
    QCOMPARE(tracked.elapsed(), 0ms);
    tracked.resumeFrom(0ms);
    time.advance(90s);
    QCOMPARE(tracked.elapsed(), 90s);
    tracked.pauseLeavingOut(0ms);
    QVERIFY(!tracked.isRunning());
    time.advance(10min);  // a break
    QCOMPARE(tracked.elapsed(), 90s);
    tracked.resumeFrom(tracked.elapsed());
    time.advance(30s);
    QCOMPARE(tracked.elapsed(), 2min);
    // The wall clock set back a day and forward a week: the steady reading goes on.
    time.setNow(time.now().addDays(-1));
    time.advance(1s);
    time.setNow(time.now().addDays(7));
    QCOMPARE(tracked.elapsed(), 121s);
    QCOMPARE(tracked.reset(), 121s);
    QVERIFY(!tracked.isRunning());
    time.advance(1min);
    QCOMPARE(tracked.elapsed(), 0ms);
  }

  void aResumeGoesOnFromWhatItIsGiven() {
    // A session taken over after a restart goes on from what its record kept, whatever ran before here.
    VirtualTime time;
    TrackedTime tracked(time);
    tracked.resumeFrom(5s);
    time.advance(3s);
    tracked.resumeFrom(2h);
    time.advance(1s);
    QCOMPARE(tracked.elapsed(), 2h + 1s);
  }
};

QTEST_GUILESS_MAIN(TestTrackedTime)
#include "test_tracked_time.moc"
