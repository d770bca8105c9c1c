#include "channels/event_channel.h"
#include "channels/event_sink.h"
#include "channels/messenger.h"
#include "channels/method_channel.h"
#include "replies.h"

#include <QStringList>
#include <QTest>

#include <memory>
#include <optional>
#include <vector>

using namespace vantrel::channels;
using vantrel::channels::test::Replies;

Q_DECLARE_METATYPE(MethodResponse)

namespace {

const std::string inputChannel = "com.vantrel.input";

ChannelValue counts(int keyboardStrokes) {
  return ChannelValue::Map{
      {"keyboardStrokes", keyboardStrokes}, {"mouseClicks", 0}, {"mouseScrolls", 0}, {"mouseMovements", 0}};
}

// A native stream in the manner of the input counter. It records the protocol steps it sees and keeps every
// sink it was given, so that a test can still send through a sink whose stream has ended.
class FakeInputStream {
 public:
  explicit FakeInputStream(Messenger& messenger) : channel(std::make_unique<EventChannel>(messenger, inputChannel)) {
    channel->setStreamHandler({
        .onListen = [this](const ChannelValue& arguments,
                           std::unique_ptr<EventSink> sink) -> std::optional<ChannelError> {
          steps << "listen " + QString::fromStdString(arguments.describe());
          if (greeting) sink->success(*greeting);
          sinks.push_back(std::move(sink));
          return listenRefusal;
        },
        .onCancel = [this](const ChannelValue& arguments) -> std::optional<ChannelError> {
          steps << "cancel " + QString::fromStdString(arguments.describe());
          // What the real counter does: the sink dies with its stream.
          if (destroySinksOnCancel) sinks.clear();
          return cancelRefusal;
        },
    });
  }

  const EventSink& latest() const { return *sinks.back(); }

  QStringList steps;
  std::vector<std::unique_ptr<EventSink>> sinks;
  std::optional<ChannelValue> greeting;
  std::optional<ChannelError> listenRefusal;
  std::optional<ChannelError> cancelRefusal;
  bool destroySinksOnCancel = false;
  std::unique_ptr<EventChannel> channel;
};

// The app's side of one stream: what reached its callbacks.
struct Listener {
  std::vector<ChannelValue> events;
  std::vector<ChannelError> errors;
  Replies listenReplies;

  StreamSubscription listen(const EventChannel& channel, ChannelValue arguments = {}) {
    return channel.listen(
        std::move(arguments), [this](const ChannelValue& event) { events.push_back(event); },
        [this](const ChannelError& error) { errors.push_back(error); }, listenReplies.handler());
  }
};

}  // namespace

class EventChannelTest : public QObject {
  Q_OBJECT

 private slots:
  // The input monitor tells "no native side" from real failures by this answer.
  void listenWithoutHandlerIsNotImplemented_data() {
    QTest::addColumn<QString>("situation");
    QTest::newRow("never registered") << "never registered";
    QTest::newRow("native channel destroyed") << "channel destroyed";
    QTest::newRow("stream handler removed") << "handler removed";
    QTest::newRow("messenger destroyed") << "messenger destroyed";
  }
  void listenWithoutHandlerIsNotImplemented() {
    QFETCH(QString, situation);
    auto messenger = std::make_unique<Messenger>();
    EventChannel appSide(*messenger, inputChannel);
    std::optional<FakeInputStream> native;
    if (situation != "never registered") native.emplace(*messenger);
    if (situation == "channel destroyed") native->channel.reset();
    if (situation == "handler removed") native->channel->setStreamHandler({});
    if (situation == "messenger destroyed") messenger.reset();

    Listener listener;
    StreamSubscription subscription = listener.listen(appSide);

    QCOMPARE(listener.listenReplies.only(), MethodResponse::notImplemented());
    QVERIFY(!subscription.isActive());
    if (messenger) messenger->sendEvent(inputChannel, counts(1));
    QVERIFY(listener.events.empty());
    if (native) QCOMPARE(native->steps, QStringList());
  }

  void eventsAndErrorsReachTheListenerInOrder() {
    Messenger messenger;
    FakeInputStream native(messenger);
    Listener listener;
    StreamSubscription subscription = listener.listen(EventChannel(messenger, inputChannel), "since-start");

    QCOMPARE(listener.listenReplies.only(), MethodResponse::success());
    QCOMPARE(native.steps, QStringList{"listen \"since-start\""});
    QVERIFY(subscription.isActive());

    const ChannelError failure{"hook_lost", "keyboard hook removed", ChannelValue::Map{{"hook", "keyboard"}}};
    native.latest().success(counts(10));
    native.latest().error(failure.code, failure.message, failure.details);
    native.latest().success(counts(3));

    QCOMPARE(listener.events, (std::vector<ChannelValue>{counts(10), counts(3)}));
    QCOMPARE(listener.errors, std::vector<ChannelError>{failure});
  }

  // A native side may send at once while starting; the listener is already in place for it.
  void eventSentWhileStartingIsDelivered() {
    Messenger messenger;
    FakeInputStream native(messenger);
    native.greeting = counts(1);
    Listener listener;
    StreamSubscription subscription = listener.listen(EventChannel(messenger, inputChannel));

    QCOMPARE(listener.events, std::vector<ChannelValue>{counts(1)});
    QCOMPARE(listener.listenReplies.only(), MethodResponse::success());
  }

  void refusedListenLeavesNoStream() {
    Messenger messenger;
    FakeInputStream native(messenger);
    native.listenRefusal = ChannelError{"unavailable", "hooks refused", ChannelValue::Map{{"keyboard", false}}};
    Listener listener;
    StreamSubscription subscription = listener.listen(EventChannel(messenger, inputChannel));

    QCOMPARE(listener.listenReplies.only(), MethodResponse::failure(*native.listenRefusal));
    QVERIFY(!subscription.isActive());
    native.latest().success(counts(1));
    QVERIFY(listener.events.empty());

    subscription.cancel();
    Replies cancel;
    MethodChannel(messenger, inputChannel).invokeMethod("cancel", {}, cancel.handler());
    QCOMPARE(cancel.only(), MethodResponse::failure({"error", "No active stream to cancel", {}}));
    QCOMPARE(native.steps, QStringList{"listen null"});
  }

  // Every way the app lets go of a subscription asks the native side to stop exactly once, and nothing
  // the old sink sends afterwards gets through.
  void lettingGoStopsTheStream_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("cancel") << "cancel";
    QTest::newRow("destroy") << "destroy";
    QTest::newRow("assign an empty subscription over it") << "assign over";
    QTest::newRow("move it, then cancel the new holder") << "move then cancel";
  }
  void lettingGoStopsTheStream() {
    QFETCH(QString, how);
    Messenger messenger;
    FakeInputStream native(messenger);
    Listener listener;
    auto subscription = std::make_unique<StreamSubscription>(listener.listen(EventChannel(messenger, inputChannel)));
    native.latest().success(counts(1));

    StreamSubscription moved;
    if (how == "cancel") subscription->cancel();
    if (how == "destroy") subscription.reset();
    if (how == "assign over") *subscription = StreamSubscription();
    if (how == "move then cancel") {
      moved = std::move(*subscription);
      QVERIFY(moved.isActive());
      QVERIFY(!subscription->isActive());
      subscription.reset();  // the moved-from husk must not cancel anything
      QCOMPARE(native.steps, QStringList{"listen null"});
      moved.cancel();
    }
    native.latest().success(counts(2));
    native.latest().error("late", "after the end");
    if (subscription) subscription->cancel();
    moved.cancel();

    QCOMPARE(native.steps, (QStringList{"listen null", "cancel null"}));
    QCOMPARE(listener.events, std::vector<ChannelValue>{counts(1)});
    QVERIFY(listener.errors.empty());
    QVERIFY(!moved.isActive());
  }

  // The listen/cancel protocol as any caller of the name sees it.
  void protocolAnswers_data() {
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<bool>("cancelRefused");
    QTest::addColumn<MethodResponse>("lastAnswer");
    QTest::addColumn<QStringList>("steps");
    const auto noStream = MethodResponse::failure({"error", "No active stream to cancel", {}});
    const auto ok = MethodResponse::success();
    QTest::newRow("listen") << QStringList{"listen"} << false << ok << QStringList{"listen null"};
    QTest::newRow("cancel without stream") << QStringList{"cancel"} << false << noStream << QStringList{};
    QTest::newRow("listen, cancel") << QStringList{"listen", "cancel"} << false << ok
                                    << QStringList{"listen null", "cancel null"};
    QTest::newRow("cancel twice") << QStringList{"listen", "cancel", "cancel"} << false << noStream
                                  << QStringList{"listen null", "cancel null"};
    QTest::newRow("listen twice cancels first")
        << QStringList{"listen", "listen"} << false << ok << QStringList{"listen null", "cancel null", "listen null"};
    QTest::newRow("refused cancel still ends the stream")
        << QStringList{"listen", "cancel", "cancel"} << true << noStream << QStringList{"listen null", "cancel null"};
    QTest::newRow("other method") << QStringList{"pause"} << false << MethodResponse::notImplemented() << QStringList{};
  }
  void protocolAnswers() {
    QFETCH(QStringList, calls);
    QFETCH(bool, cancelRefused);
    QFETCH(MethodResponse, lastAnswer);
    QFETCH(QStringList, steps);
    Messenger messenger;
    FakeInputStream native(messenger);
    if (cancelRefused) native.cancelRefusal = ChannelError{"busy", "cannot stop now", {}};
    MethodChannel raw(messenger, inputChannel);

    Replies replies;
    for (const QString& method : calls) raw.invokeMethod(method.toStdString(), {}, replies.handler());

    QCOMPARE(replies.received.size(), std::size_t(calls.size()));
    QCOMPARE(replies.received.back(), lastAnswer);
    QCOMPARE(native.steps, steps);
    if (cancelRefused) QCOMPARE(replies.received[1], MethodResponse::failure(*native.cancelRefusal));
  }

  void newerListenTakesTheStreamOver() {
    Messenger messenger;
    FakeInputStream native(messenger);
    Listener first, second;
    auto firstSubscription = std::make_unique<StreamSubscription>(first.listen(EventChannel(messenger, inputChannel)));
    StreamSubscription secondSubscription = second.listen(EventChannel(messenger, inputChannel));

    QCOMPARE(native.steps, (QStringList{"listen null", "cancel null", "listen null"}));
    QVERIFY(!firstSubscription->isActive());
    QVERIFY(secondSubscription.isActive());

    native.sinks[0]->success(counts(1));  // the replaced stream's sink
    native.sinks[1]->success(counts(2));
    firstSubscription.reset();  // must not stop the stream it no longer owns
    native.sinks[1]->success(counts(3));

    QVERIFY(first.events.empty());
    QCOMPARE(second.events, (std::vector<ChannelValue>{counts(2), counts(3)}));
    QCOMPARE(native.steps.size(), 3);
  }

  // The listener stops listening from inside its own callback; the native side destroys the very sink whose
  // send is still under way.
  void listenerMayCancelFromItsCallback() {
    Messenger messenger;
    FakeInputStream native(messenger);
    native.destroySinksOnCancel = true;
    StreamSubscription subscription;
    int received = 0;
    subscription = EventChannel(messenger, inputChannel)
                       .listen(
                           {},
                           [&](const ChannelValue&) {
                             ++received;
                             subscription.cancel();
                           },
                           nullptr);

    native.latest().success(counts(1));

    QCOMPARE(received, 1);
    QVERIFY(native.sinks.empty());
    QCOMPARE(native.steps, (QStringList{"listen null", "cancel null"}));
  }

  // Tear-down happens in whatever order owners die; the native handler is not called back while its owner
  // is going away, and the app's subscription lets go quietly.
  void nativeSideGoneWhileStreaming_data() {
    QTest::addColumn<QString>("what");
    QTest::newRow("native channel destroyed") << "channel destroyed";
    QTest::newRow("stream handler replaced") << "handler replaced";
    QTest::newRow("messenger destroyed") << "messenger destroyed";
  }
  void nativeSideGoneWhileStreaming() {
    QFETCH(QString, what);
    auto messenger = std::make_unique<Messenger>();
    FakeInputStream native(*messenger);
    Listener listener;
    StreamSubscription subscription = listener.listen(EventChannel(*messenger, inputChannel));

    int replacementCalls = 0;
    if (what == "channel destroyed") native.channel.reset();
    if (what == "handler replaced") {
      native.channel->setStreamHandler({.onListen =
                                            [&](const ChannelValue&, std::unique_ptr<EventSink>) {
                                              ++replacementCalls;
                                              return std::optional<ChannelError>();
                                            },
                                        .onCancel = nullptr});
    }
    if (what == "messenger destroyed") messenger.reset();

    native.latest().success(counts(1));
    QVERIFY(listener.events.empty());
    QCOMPARE(native.steps, QStringList{"listen null"});
    subscription.cancel();
    QCOMPARE(native.steps, QStringList{"listen null"});
    QCOMPARE(replacementCalls, 0);
  }

  // A native side that answers "listen" later; the app gives up before the answer comes.
  void cancelBeforeListenIsAnswered() {
    Messenger messenger;
    MethodChannel native(messenger, inputChannel);
    std::vector<MethodResult> listenAnswers;
    QStringList methods;
    native.setMethodCallHandler([&](const MethodCall& call, MethodResult result) {
      methods << QString::fromStdString(call.method);
      if (call.method == "listen") {
        listenAnswers.push_back(result);
      } else {
        result.success();
      }
    });
    Listener listener;
    StreamSubscription subscription = listener.listen(EventChannel(messenger, inputChannel));
    QVERIFY(subscription.isActive());
    subscription.cancel();

    listenAnswers[0].success();
    messenger.sendEvent(inputChannel, counts(1));

    QCOMPARE(methods, (QStringList{"listen", "cancel"}));
    QCOMPARE(listener.listenReplies.only(), MethodResponse::success());
    QVERIFY(!subscription.isActive());
    QVERIFY(listener.events.empty());
  }
};

QTEST_APPLESS_MAIN(EventChannelTest)
#include "test_event_channel.moc"
