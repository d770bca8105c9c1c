// The input channel against a real X server (Xvfb of its own), fed real XTest input through xdotool, and
// listened to the way the app does, through an event channel on the same messenger.
//
// These run on real time: a report goes out once a second, so each case takes a second or two.
#include "channels/event_channel.h"
#include "channels/messenger.h"
#include "channels/native_channels.h"
#include "input_activity_channel.h"
#include "log_capture.h"
#include "x_session.h"

#include <QElapsedTimer>
#include <QTest>

#include <memory>
#include <vector>

using namespace vantrel;
using namespace vantrel::channels;
using test::LogCapture;
using test::XSession;

namespace {

// Long enough for the report of the second in which input happened, on a loaded machine.
constexpr int kReportDeadlineMs = 3000;
// A report period and some: nothing arriving in this long means nothing was sent.
constexpr int kQuietMs = 1300;

struct Counts {
  qint64 keys = 0;
  qint64 clicks = 0;
  qint64 scrolls = 0;
  qint64 moves = 0;

  ChannelValue toValue() const {
    return ChannelValue::Map{
        {"keyboardStrokes", keys}, {"mouseClicks", clicks}, {"mouseScrolls", scrolls}, {"mouseMovements", moves}};
  }
};

}  // namespace

Q_DECLARE_METATYPE(Counts)

namespace {

// The app's side of one listen: what it was answered and every event it received.
struct Stream {
  std::vector<MethodResponse> replies;
  std::vector<ChannelValue> events;
  std::vector<ChannelError> errors;
  StreamSubscription subscription;

  // The events added up, key by key.
  Counts total() const {
    Counts sum;
    for (const ChannelValue& event : events) {
      sum.keys += event.find("keyboardStrokes")->toInt().value_or(0);
      sum.clicks += event.find("mouseClicks")->toInt().value_or(0);
      sum.scrolls += event.find("mouseScrolls")->toInt().value_or(0);
      sum.moves += event.find("mouseMovements")->toInt().value_or(0);
    }
    return sum;
  }
};

}  // namespace

namespace vantrel::channels {
inline char* toString(const ChannelValue& value) {
  return qstrdup(value.describe().c_str());
}
inline char* toString(const MethodResponse& response) {
  return qstrdup(response.describe().c_str());
}
}  // namespace vantrel::channels

class TestInputActivityChannel : public QObject {
  Q_OBJECT

  std::unique_ptr<XSession> m_x;
  std::unique_ptr<Messenger> m_messenger;
  std::unique_ptr<InputActivityChannel> m_channel;
  std::unique_ptr<EventChannel> m_app;

  std::unique_ptr<Stream> listen() {
    auto stream = std::make_unique<Stream>();
    Stream* s = stream.get();
    s->subscription = m_app->listen(
        {}, [s](const ChannelValue& event) { s->events.push_back(event); },
        [s](const ChannelError& error) { s->errors.push_back(error); },
        [s](MethodResponse reply) { s->replies.push_back(std::move(reply)); });
    return stream;
  }

  static bool waitForEvent(const Stream& stream, size_t count = 1) {
    return QTest::qWaitFor([&] { return stream.events.size() >= count; }, kReportDeadlineMs);
  }

  // Runs the loop until no event has come for kQuietMs (for input that may straddle two reports).
  static void waitUntilQuiet(const Stream& stream) {
    QElapsedTimer sinceLast;
    sinceLast.start();
    size_t seen = stream.events.size();
    const QDeadlineTimer limit(4 * kQuietMs);
    while (sinceLast.elapsed() < kQuietMs && !limit.hasExpired()) {
      QTest::qWait(50);
      if (stream.events.size() != seen) {
        seen = stream.events.size();
        sinceLast.restart();
      }
    }
  }

  // Lets the channel read what the server has sent so far, without waiting for a report.
  static void settle() { QTest::qWait(300); }

 private slots:
  void initTestCase() {
    m_x = std::make_unique<XSession>();
    QVERIFY2(m_x->isRunning(), qPrintable(m_x->errorString()));
    qputenv("DISPLAY", m_x->display().toLatin1());
  }

  void init() {
    LogCapture log;
    m_messenger = std::make_unique<Messenger>();
    m_channel = std::make_unique<InputActivityChannel>(*m_messenger, DesktopSession::current());
    m_app = std::make_unique<EventChannel>(*m_messenger, NativeChannels::input);
    QVERIFY2(log.records().empty(), qPrintable(log.lines().join(u'\n')));
  }

  void cleanup() {
    m_app.reset();
    m_channel.reset();
    m_messenger.reset();
  }

  void tenKeyPressesMakeOneReportAndAnIdleSecondNone() {
    const auto stream = listen();
    QCOMPARE(stream->replies.size(), size_t(1));
    QVERIFY(stream->replies.front().isSuccess());
    QVERIFY(m_x->pressKeys(QStringLiteral("a"), 10));
    QVERIFY(waitForEvent(*stream));
    QCOMPARE(stream->events.front(), (Counts{.keys = 10}.toValue()));
    QTest::qWait(kQuietMs);
    QCOMPARE(stream->events.size(), size_t(1));
  }

  void buttonsAndWheel_data() {
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("times");
    QTest::addColumn<Counts>("expected");
    QTest::newRow("double click") << 1 << 2 << Counts{.clicks = 2};
    QTest::newRow("right click") << 3 << 1 << Counts{.clicks = 1};
    QTest::newRow("back button") << 8 << 1 << Counts{.clicks = 1};
    QTest::newRow("one notch down") << 5 << 1 << Counts{.scrolls = 1};
    QTest::newRow("three notches up") << 4 << 3 << Counts{.scrolls = 3};
    QTest::newRow("one notch sideways") << 6 << 1 << Counts{.scrolls = 1};
  }
  void buttonsAndWheel() {
    QFETCH(int, button);
    QFETCH(int, times);
    QFETCH(Counts, expected);
    const auto stream = listen();
    QVERIFY(m_x->clickButton(button, times));
    QVERIFY(waitForEvent(*stream));
    QCOMPARE(stream->events.front(), expected.toValue());
  }

  void continuousMotionCountsOncePerQuarterSecond() {
    const auto stream = listen();
    QElapsedTimer moving;
    moving.start();
    QVERIFY(m_x->movePointer(50, 20));
    // Counted movements are at least 250 ms apart on the server's clock, and the motion lasted at most this long.
    const qint64 mostMovements = moving.elapsed() / 250 + 1;
    waitUntilQuiet(*stream);
    const Counts total = stream->total();
    QVERIFY2(total.moves >= 2 && total.moves <= mostMovements,
             qPrintable(QStringLiteral("%1 movements, expected 2 to %2").arg(total.moves).arg(mostMovements)));
    QCOMPARE(total.keys + total.clicks + total.scrolls, 0);
  }

  // The server repeats a held key after its repeat delay (660 ms on Xvfb), 25 times a second: about 13 repeats
  // in 1.2 s. Raw keyboard input has the one press only.
  void aHeldKeyCountsItsRepeats() {
    const auto stream = listen();
    QVERIFY(m_x->holdKey(QStringLiteral("b"), 1200));
    waitUntilQuiet(*stream);
    const qint64 keys = stream->total().keys;
    QVERIFY2(keys >= 5, qPrintable(QStringLiteral("%1 key-downs").arg(keys)));
  }

  void cancelledInputIsLostAndANewListenStartsFromZero() {
    auto first = listen();
    QVERIFY(m_x->pressKeys(QStringLiteral("c"), 3));
    settle();
    first->subscription.cancel();

    // Whatever the native side still sent would reach a listener set straight on the messenger.
    int sentAfterCancel = 0;
    const auto spy = m_messenger->setEventListener(
        NativeChannels::input, [&](const ChannelValue&) { ++sentAfterCancel; }, [](const ChannelError&) {});
    QVERIFY(m_x->pressKeys(QStringLiteral("c"), 2));
    QTest::qWait(kQuietMs);
    QCOMPARE(sentAfterCancel, 0);
    m_messenger->removeEventListener(NativeChannels::input, spy);

    const auto second = listen();
    QVERIFY(m_x->pressKeys(QStringLiteral("c"), 4));
    QVERIFY(waitForEvent(*second));
    QCOMPARE(second->events.front(), (Counts{.keys = 4}.toValue()));
    QVERIFY(first->events.empty());
  }

  void aSecondListenTakesTheStreamOverFromZero() {
    const auto first = listen();
    QVERIFY(m_x->pressKeys(QStringLiteral("d"), 3));
    settle();
    const auto second = listen();
    QVERIFY(second->replies.size() == 1 && second->replies.front().isSuccess());
    QVERIFY(!first->subscription.isActive());
    QVERIFY(m_x->clickButton(1, 2));
    QVERIFY(waitForEvent(*second));
    QCOMPARE(second->events.front(), (Counts{.clicks = 2}.toValue()));
    QVERIFY(first->events.empty());
  }

  void destroyedWhileListeningSendsNothingMore() {
    const auto stream = listen();
    QVERIFY(m_x->pressKeys(QStringLiteral("e"), 2));
    m_channel.reset();
    QVERIFY(m_x->pressKeys(QStringLiteral("e"), 2));
    QTest::qWait(kQuietMs);
    QVERIFY(stream->events.empty());
  }

  void withoutADisplayEveryListenIsRefused() {
    cleanup();
    const QByteArray display = qgetenv("DISPLAY");
    qunsetenv("DISPLAY");
    LogCapture log;
    Messenger messenger;
    InputActivityChannel channel(messenger, DesktopSession::current());
    EventChannel app(messenger, NativeChannels::input);
    qputenv("DISPLAY", display);
    const QString message =
        QStringLiteral("Input activity can't be counted in this session: this session has no X11 display");

    std::vector<MethodResponse> replies;
    std::vector<StreamSubscription> subscriptions;
    for (int i = 0; i < 2; ++i) {
      subscriptions.push_back(app.listen(
          {}, [](const ChannelValue&) {}, [](const ChannelError&) {},
          [&](MethodResponse reply) { replies.push_back(std::move(reply)); }));
    }
    const MethodResponse refusal =
        MethodResponse::failure({NativeChannels::unavailableCode, message.toStdString(), {}});
    QCOMPARE(replies.size(), size_t(2));
    QCOMPARE(replies[0], refusal);
    QCOMPARE(replies[1], refusal);
    QCOMPARE(log.records().size(), size_t(1));
    QCOMPARE(log.records().front().tag, QStringLiteral("InputActivityChannel"));
    QCOMPARE(log.records().front().message, message);
  }
};

QTEST_GUILESS_MAIN(TestInputActivityChannel)
#include "test_input_activity_channel.moc"
