#include "channels/event_channel.h"
#include "channels/event_sink.h"
#include "channels/messenger.h"
#include "channels/method_channel.h"
#include "channels/method_result.h"
#include "shell/event_stream.h"
#include "virtual_time.h"

#include <QStringList>
#include <QTest>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

using namespace std::chrono_literals;
using vantrel::EventStream;
using vantrel::channels::ChannelError;
using vantrel::channels::ChannelValue;
using vantrel::channels::EventChannel;
using vantrel::channels::EventSink;
using vantrel::channels::Messenger;
using vantrel::channels::MethodCall;
using vantrel::channels::MethodChannel;
using vantrel::channels::MethodResult;
using vantrel::test::VirtualTime;

namespace {

const std::string inputChannel = "com.vantrel.input";

ChannelValue counts(int keyboardStrokes) {
  return ChannelValue::Map{
      {"keyboardStrokes", keyboardStrokes}, {"mouseClicks", 0}, {"mouseScrolls", 0}, {"mouseMovements", 0}};
}

// The native input counter: while a stream runs it sends one count per second of virtual time through the sink of
// that stream. It records the protocol steps it sees and keeps every sink, so a test can still send through one
// whose stream has ended.
struct NativeInput {
  explicit NativeInput(Messenger& messenger, VirtualTime& time)
      : time(time), channel(std::make_unique<EventChannel>(messenger, inputChannel)) {
    channel->setStreamHandler({
        .onListen = [this](const ChannelValue&, std::unique_ptr<EventSink> sink) -> std::optional<ChannelError> {
          steps << "listen";
          if (refusal) return refusal;
          for (int i = 0; i < greetings; ++i) sink->success(counts(100 + i));
          sinks.push_back(std::move(sink));
          const EventSink* current = sinks.back().get();
          ticker = this->time.periodic(1s, [this, current] { current->success(counts(++sent)); });
          return std::nullopt;
        },
        .onCancel = [this](const ChannelValue&) -> std::optional<ChannelError> {
          steps << "cancel";
          ticker.reset();
          return std::nullopt;
        },
    });
  }

  const EventSink& latest() const { return *sinks.back(); }

  VirtualTime& time;
  QStringList steps;
  std::vector<std::unique_ptr<EventSink>> sinks;
  std::unique_ptr<vantrel::TimerHandle> ticker;
  std::optional<ChannelError> refusal;
  int greetings = 0;
  int sent = 0;
  std::unique_ptr<EventChannel> channel;
};

// What reached the app's slots, in order.
struct Received {
  QStringList seen;

  void connect(EventStream& stream) {
    QObject::connect(&stream, &EventStream::event, [this](const ChannelValue& value) {
      seen << "event " + QString::number(*value.find("keyboardStrokes")->toInt());
    });
    QObject::connect(&stream, &EventStream::failed,
                     [this](const ChannelError& error) { seen << "failed " + QString::fromStdString(error.code); });
    QObject::connect(&stream, &EventStream::refused,
                     [this](const ChannelError& error) { seen << "refused " + QString::fromStdString(error.code); });
  }
};

// One messenger with the native input stream and the app's stream over it.
struct Input {
  VirtualTime time;
  std::unique_ptr<Messenger> messenger = std::make_unique<Messenger>();
  NativeInput native{*messenger, time};
  EventChannel app{*messenger, inputChannel};
  std::unique_ptr<EventStream> stream = std::make_unique<EventStream>();
  Received received;

  Input() { received.connect(*stream); }
};

}  // namespace

class TestEventStream : public QObject {
  Q_OBJECT

 private slots:
  // The tracker's pattern: counts every second while tracking, nothing while paused, counts again on resume.
  void countsStopOnPauseAndComeBackOnResume() {
    Input input;
    input.stream->listen(input.app);
    QVERIFY(input.stream->isActive());
    input.time.advance(3s);
    input.native.latest().error("capture_failed", "X server went away");

    input.stream->cancel();
    QVERIFY(!input.stream->isActive());
    input.native.sinks.front()->success(counts(99));  // work the native side had under way when it was cancelled
    input.time.advance(3s);

    input.stream->listen(input.app);
    input.time.advance(2s);

    QCOMPARE(input.received.seen,
             (QStringList{"event 1", "event 2", "event 3", "failed capture_failed", "event 4", "event 5"}));
    QCOMPARE(input.native.steps, (QStringList{"listen", "cancel", "listen"}));
  }

  void aRefusedListenEndsTheStream_data() {
    QTest::addColumn<QString>("nativeSide");
    QTest::addColumn<QString>("expected");
    QTest::newRow("refuses") << "refuses"
                             << "refused permission_denied";
    QTest::newRow("has no handler") << "absent"
                                    << "refused not_implemented";
  }

  void aRefusedListenEndsTheStream() {
    QFETCH(QString, nativeSide);
    QFETCH(QString, expected);
    Input input;
    if (nativeSide == u"refuses") input.native.refusal = ChannelError{"permission_denied", "Input monitoring", {}};
    if (nativeSide == u"absent") input.native.channel.reset();

    input.stream->listen(input.app);

    QCOMPARE(input.received.seen, QStringList{expected});
    QVERIFY(!input.stream->isActive());
    input.stream->cancel();
    QCOMPARE(input.native.steps, nativeSide == u"refuses" ? QStringList{"listen"} : QStringList{});
  }

  // Events sent in one go by the native side: a slot that pauses on the first one sees none of the rest, and the
  // native side is told to stop once.
  void aSlotThatCancelsSeesNoFurtherEvent_data() {
    QTest::addColumn<bool>("duringTheGreeting");
    QTest::newRow("events of a running stream") << false;
    QTest::newRow("events sent while the listen starts") << true;
  }

  void aSlotThatCancelsSeesNoFurtherEvent() {
    QFETCH(bool, duringTheGreeting);
    Input input;
    input.native.greetings = duringTheGreeting ? 3 : 0;
    QObject::connect(input.stream.get(), &EventStream::event, input.stream.get(), &EventStream::cancel);

    input.stream->listen(input.app);
    if (!duringTheGreeting) {
      for (int i = 0; i < 3; ++i) input.native.latest().success(counts(100 + i));
    }
    input.time.advance(3s);

    QCOMPARE(input.received.seen, QStringList{"event 100"});
    QVERIFY(!input.stream->isActive());
    QCOMPARE(input.native.steps, (QStringList{"listen", "cancel"}));
  }

  // A slot may listen again from inside a signal of the stream it replaces (a tracker that restarts its
  // counter): the old stream is stopped first and only the new one's events follow.
  void aSlotMayListenAgain() {
    Input input;
    bool restarted = false;
    QObject::connect(input.stream.get(), &EventStream::event, [&] {
      if (std::exchange(restarted, true)) return;
      input.stream->listen(input.app);
    });

    input.stream->listen(input.app);
    input.time.advance(1s);
    input.native.sinks.front()->success(counts(99));
    input.time.advance(1s);

    QVERIFY(input.stream->isActive());
    QCOMPARE(input.received.seen, (QStringList{"event 1", "event 2"}));
    QCOMPARE(input.native.steps, (QStringList{"listen", "cancel", "listen"}));
  }

  void aSlotMayDestroyTheStream_data() {
    QTest::addColumn<int>("greetings");
    QTest::newRow("while streaming") << 0;
    QTest::newRow("while the listen starts") << 1;
  }

  void aSlotMayDestroyTheStream() {
    QFETCH(int, greetings);
    Input input;
    input.native.greetings = greetings;
    QObject::connect(input.stream.get(), &EventStream::event, [&input] { input.stream.reset(); });

    input.stream->listen(input.app);
    input.time.advance(2s);

    QVERIFY(!input.stream);
    QCOMPARE(input.received.seen, QStringList{greetings ? "event 100" : "event 1"});
    QCOMPARE(input.native.steps, (QStringList{"listen", "cancel"}));
  }

  // A native side that answers the listen later (a raw handler on the channel's name): the stream listens at
  // once, and an answer that comes after the stream has moved on or gone changes nothing.
  void aLateListenAnswerOnlyConcernsItsOwnListen_data() {
    QTest::addColumn<QString>("meanwhile");
    QTest::newRow("listened again") << "listen";
    QTest::newRow("cancelled") << "cancel";
    QTest::newRow("destroyed") << "destroy";
  }

  void aLateListenAnswerOnlyConcernsItsOwnListen() {
    QFETCH(QString, meanwhile);
    VirtualTime time;
    Messenger messenger;
    std::vector<MethodResult> listens;
    QStringList steps;
    MethodChannel native(messenger, inputChannel);
    native.setMethodCallHandler([&](const MethodCall& call, MethodResult result) {
      steps << QString::fromStdString(call.method);
      if (call.method == "listen") listens.push_back(result);
    });
    EventChannel app(messenger, inputChannel);
    auto stream = std::make_unique<EventStream>();
    Received received;
    received.connect(*stream);

    stream->listen(app);
    QVERIFY(stream->isActive());
    if (meanwhile == u"listen") stream->listen(app);
    if (meanwhile == u"cancel") stream->cancel();
    if (meanwhile == u"destroy") stream.reset();
    listens.front().error("busy", "refused too late");

    QCOMPARE(received.seen, QStringList{});
    if (meanwhile == u"listen") {
      QVERIFY(stream->isActive());
      messenger.sendEvent(inputChannel, counts(5));
      listens.back().error("denied");
      QVERIFY(!stream->isActive());
      QCOMPARE(received.seen, (QStringList{"event 5", "refused denied"}));
    }
    QCOMPARE(steps,
             meanwhile == u"listen" ? (QStringList{"listen", "cancel", "listen"}) : (QStringList{"listen", "cancel"}));
  }

  // What the stream relies on can go first; the stream then stays quiet and cancelling it is harmless.
  void theNativeSideMayGoFirst_data() {
    QTest::addColumn<QString>("gone");
    QTest::newRow("the native channel") << "native";
    QTest::newRow("the messenger") << "messenger";
  }

  void theNativeSideMayGoFirst() {
    QFETCH(QString, gone);
    Input input;
    input.stream->listen(input.app);
    input.time.advance(1s);

    if (gone == u"native") input.native.channel.reset();
    if (gone == u"messenger") input.messenger.reset();
    input.native.sinks.front()->success(counts(99));
    input.time.advance(2s);
    if (gone == u"messenger") QVERIFY(!input.stream->isActive());
    input.stream->cancel();

    QVERIFY(!input.stream->isActive());
    QCOMPARE(input.received.seen, QStringList{"event 1"});
  }

  // A second stream on the same name takes the native stream over; the first one learns it is no longer active.
  void aNewerStreamOnTheSameNameTakesOver() {
    Input input;
    input.stream->listen(input.app);
    EventStream second;
    Received secondReceived;
    secondReceived.connect(second);

    second.listen(input.app);
    input.time.advance(1s);

    QVERIFY(!input.stream->isActive());
    QVERIFY(second.isActive());
    QCOMPARE(input.received.seen, QStringList{});
    QCOMPARE(secondReceived.seen, QStringList{"event 1"});
    input.stream.reset();  // the first one's clean-up must not stop the second
    input.time.advance(1s);
    QCOMPARE(secondReceived.seen, (QStringList{"event 1", "event 2"}));
  }
};

QTEST_GUILESS_MAIN(TestEventStream)
#include "test_event_stream.moc"
