#include "await_task.h"
#include "core/one_at_a_time.h"
#include "virtual_time.h"

#include <QTest>

#include <stdexcept>

using namespace std::chrono_literals;
using namespace vantrel;

namespace {

// Takes a turn, records its start, works for `work` of virtual time (or fails), records its end.
QCoro::Task<> takeTurn(OneAtATime* inOrder, test::VirtualTime* time, QString name, std::chrono::milliseconds work,
                       bool fails, QStringList* events) {
  const auto turn = co_await inOrder->turn();
  events->append(name + u" begins");
  co_await time->sleep(work);
  events->append(name + u" ends");
  if (fails) throw std::runtime_error("failed");
}

QCoro::Task<> guarded(QCoro::Task<> task) {
  try {
    co_await std::move(task);
  } catch (const std::runtime_error&) {
  }
}

}  // namespace

class TestOneAtATime : public QObject {
  Q_OBJECT

 private slots:
  // The second asks while the first works and must not begin before it ends, a failure included; a short one
  // asked last still waits for both.
  void turnsFollowTheOrderOfAsking() {
    test::VirtualTime time;
    OneAtATime inOrder;
    QStringList events;
    auto first = guarded(takeTurn(&inOrder, &time, "pause", 300ms, true, &events));
    auto second = takeTurn(&inOrder, &time, "resume", 100ms, false, &events);
    auto third = takeTurn(&inOrder, &time, "stop", 0ms, false, &events);

    for (int step = 0; step < 10 && events.size() < 6; ++step) {
      time.advance(100ms);
      QCoreApplication::processEvents();
    }
    QCOMPARE(events,
             QStringList({"pause begins", "pause ends", "resume begins", "resume ends", "stop begins", "stop ends"}));
    test::awaitTask(std::move(third));
  }

  void aFreeTurnIsTakenAtOnce() {
    test::VirtualTime time;
    OneAtATime inOrder;
    QStringList events;
    auto only = takeTurn(&inOrder, &time, "start", 0ms, false, &events);
    QCOMPARE(events, QStringList({"start begins"}));
    time.advance(0ms);
    QCOMPARE(events, QStringList({"start begins", "start ends"}));
  }
};

QTEST_GUILESS_MAIN(TestOneAtATime)
#include "test_one_at_a_time.moc"
