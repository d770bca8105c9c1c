#include "channels/messenger.h"
#include "channels/method_channel.h"
#include "replies.h"

#include <QTest>

#include <memory>
#include <optional>
#include <vector>

using namespace vantrel::channels;

Q_DECLARE_METATYPE(MethodResponse)

using vantrel::channels::test::Replies;

namespace {

const std::string systemChannel = "com.vantrel.system";

// A handler object in the manner of the screen capture: it keeps every call and answers later, from work
// that finishes elsewhere.
class DeferredHandler {
 public:
  DeferredHandler(Messenger& messenger, std::string name) : m_channel(messenger, std::move(name)) {
    m_channel.setMethodCallHandler([this](const MethodCall& call, MethodResult result) {
      calls.push_back(call);
      pending.push_back(result);
    });
  }

  std::vector<MethodCall> calls;
  std::vector<MethodResult> pending;

 private:
  MethodChannel m_channel;
};

}  // namespace

class MethodChannelTest : public QObject {
  Q_OBJECT

 private slots:
  // Callers treat a missing native side like a method it does not offer, so every way of having no handler
  // must answer "not implemented", and at once (nobody would ever answer later).
  void missingHandlerIsNotImplemented_data() {
    QTest::addColumn<QString>("situation");
    QTest::newRow("never registered") << "never registered";
    QTest::newRow("registered on another name") << "another name";
    QTest::newRow("handler channel destroyed") << "channel destroyed";
    QTest::newRow("handler cleared") << "handler cleared";
    QTest::newRow("messenger destroyed") << "messenger destroyed";
  }
  void missingHandlerIsNotImplemented() {
    QFETCH(QString, situation);
    auto messenger = std::make_unique<Messenger>();
    MethodChannel caller(*messenger, systemChannel);
    auto answerNull = [](const MethodCall&, MethodResult result) { result.success(); };
    std::optional<MethodChannel> native;
    if (situation == "another name") {
      native.emplace(*messenger, "com.vantrel.screenshot");
      native->setMethodCallHandler(answerNull);
    } else if (situation != "never registered") {
      native.emplace(*messenger, systemChannel);
      native->setMethodCallHandler(answerNull);
    }
    if (situation == "channel destroyed") native.reset();
    if (situation == "handler cleared") native->setMethodCallHandler(nullptr);
    if (situation == "messenger destroyed") messenger.reset();

    Replies replies;
    caller.invokeMethod("getActiveApp", {}, replies.handler());

    QCOMPARE(replies.only(), MethodResponse::notImplemented());
  }

  void handlerAnswerReachesCaller_data() {
    QTest::addColumn<MethodResponse>("answer");
    QTest::newRow("success with text") << MethodResponse::success("Notepad");
    QTest::newRow("success with null") << MethodResponse::success();
    QTest::newRow("success with list") << MethodResponse::success(
        ChannelValue::List{"C:\\shots\\s_mon0.png", "C:\\shots\\s_mon1.png"});
    QTest::newRow("error without details") << MethodResponse::failure({"bad_args", "Missing 'path'", {}});
    QTest::newRow("error with details") << MethodResponse::failure(
        {"gdiplus_unavailable", "", ChannelValue::Map{{"status", 3}}});
    QTest::newRow("not implemented") << MethodResponse::notImplemented();
  }
  void handlerAnswerReachesCaller() {
    QFETCH(MethodResponse, answer);
    Messenger messenger;
    MethodChannel native(messenger, "com.vantrel.screenshot");
    std::vector<MethodCall> seen;
    native.setMethodCallHandler([&](const MethodCall& call, MethodResult result) {
      seen.push_back(call);
      result.answer(answer);
    });

    Replies replies;
    const ChannelValue arguments = ChannelValue::Map{{"path", "C:\\shots\\s.png"}};
    MethodChannel(messenger, "com.vantrel.screenshot").invokeMethod("capture", arguments, replies.handler());

    QCOMPARE(replies.only(), answer);
    QCOMPARE(seen.size(), std::size_t(1));
    QCOMPARE(seen[0].method, std::string("capture"));
    QCOMPARE(seen[0].arguments, arguments);
  }

  void callsAreRoutedByName() {
    Messenger messenger;
    MethodChannel system(messenger, systemChannel);
    MethodChannel screenshot(messenger, "com.vantrel.screenshot");
    system.setMethodCallHandler([](const MethodCall&, MethodResult result) { result.success("system"); });
    screenshot.setMethodCallHandler([](const MethodCall&, MethodResult result) { result.success("screenshot"); });

    Replies toSystem, toScreenshot;
    MethodChannel(messenger, "com.vantrel.screenshot").invokeMethod("capture", {}, toScreenshot.handler());
    MethodChannel(messenger, systemChannel).invokeMethod("getActiveApp", {}, toSystem.handler());

    QCOMPARE(toSystem.only(), MethodResponse::success("system"));
    QCOMPARE(toScreenshot.only(), MethodResponse::success("screenshot"));
  }

  // The app-side channel object of a name must never take the native handler with it, nor may an older
  // native channel remove the handler that replaced its own.
  void channelRemovesOnlyItsOwnHandler() {
    Messenger messenger;
    MethodChannel native(messenger, systemChannel);
    native.setMethodCallHandler([](const MethodCall&, MethodResult result) { result.success("first"); });
    {
      MethodChannel caller(messenger, systemChannel);
      Replies replies;
      caller.invokeMethod("getActiveApp", {}, replies.handler());
      QCOMPARE(replies.only(), MethodResponse::success("first"));
    }
    {
      MethodChannel older(messenger, systemChannel);
      older.setMethodCallHandler([](const MethodCall&, MethodResult result) { result.success("older"); });
      native.setMethodCallHandler([](const MethodCall&, MethodResult result) { result.success("newest"); });
    }

    Replies replies;
    MethodChannel(messenger, systemChannel).invokeMethod("getActiveApp", {}, replies.handler());
    QCOMPARE(replies.only(), MethodResponse::success("newest"));
  }

  void deferredAnswerArrivesWhenGiven() {
    Messenger messenger;
    DeferredHandler native(messenger, "com.vantrel.screenshot");
    MethodChannel caller(messenger, "com.vantrel.screenshot");

    Replies first, second;
    caller.invokeMethod("capture", ChannelValue::Map{{"path", "a"}}, first.handler());
    caller.invokeMethod("capture", ChannelValue::Map{{"path", "b"}}, second.handler());
    QVERIFY(first.received.empty() && second.received.empty());
    QVERIFY(!native.pending[0].isAnswered());

    // Answers may come in any order; each reaches its own caller.
    native.pending[1].success(ChannelValue::List{"b_mon0.png"});
    QVERIFY(first.received.empty());
    QCOMPARE(second.only(), MethodResponse::success(ChannelValue::List{"b_mon0.png"}));
    native.pending[0].error("bad_args", "Missing 'path'");
    QCOMPARE(first.only(), MethodResponse::failure({"bad_args", "Missing 'path'", {}}));
    QVERIFY(native.pending[0].isAnswered());
  }

  // A call is answered once: whatever comes after the first answer, through the same result or a copy of
  // it, is dropped without harm.
  void onlyTheFirstAnswerCounts_data() {
    QTest::addColumn<MethodResponse>("later");
    QTest::addColumn<bool>("throughCopy");
    QTest::newRow("success again") << MethodResponse::success(2) << false;
    QTest::newRow("error after success") << MethodResponse::failure({"late", "too late", {}}) << false;
    QTest::newRow("not implemented after success") << MethodResponse::notImplemented() << false;
    QTest::newRow("success through a copy") << MethodResponse::success(2) << true;
    QTest::newRow("error through a copy") << MethodResponse::failure({"late", "too late", {}}) << true;
  }
  void onlyTheFirstAnswerCounts() {
    QFETCH(MethodResponse, later);
    QFETCH(bool, throughCopy);
    Messenger messenger;
    DeferredHandler native(messenger, systemChannel);
    Replies replies;
    MethodChannel(messenger, systemChannel).invokeMethod("getActiveApp", {}, replies.handler());

    const MethodResult kept = native.pending[0];
    const MethodResult copy = kept;
    kept.success(1);
    (throughCopy ? copy : kept).answer(later);
    QVERIFY(copy.isAnswered());
    native.pending.clear();  // dropping the answered copies sends nothing more either

    QCOMPARE(replies.only(), MethodResponse::success(1));
  }

  // Nobody waits for ever: a call whose every result copy is gone unanswered ends in a "no_reply" error.
  void droppedCallEndsInNoReply_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("handler returns without answering") << "ignored";
    QTest::newRow("handler object destroyed while caller waits") << "handler destroyed";
    QTest::newRow("last kept copy released") << "copies released";
  }
  void droppedCallEndsInNoReply() {
    QFETCH(QString, how);
    Messenger messenger;
    MethodChannel caller(messenger, "com.vantrel.screenshot");
    std::optional<MethodChannel> ignoring;
    auto deferred = std::make_unique<DeferredHandler>(messenger, "com.vantrel.screenshot");
    if (how == "ignored") {
      deferred.reset();
      ignoring.emplace(messenger, "com.vantrel.screenshot");
      ignoring->setMethodCallHandler([](const MethodCall&, MethodResult) {});
    }

    Replies replies;
    caller.invokeMethod("capture", {}, replies.handler());
    if (how == "handler destroyed") {
      QVERIFY(replies.received.empty());
      deferred.reset();
    } else if (how == "copies released") {
      std::vector<MethodResult> copies(3, deferred->pending[0]);
      deferred->pending.clear();
      QVERIFY(replies.received.empty());
      copies.clear();
    }

    QCOMPARE(replies.received.size(), std::size_t(1));
    QVERIFY(replies.received[0].isError());
    QCOMPARE(replies.received[0].error()->code, std::string(MethodResult::noReplyCode));
  }

  // Unregistering stops new calls but does not cut off calls already under way: their work can still answer.
  void pendingCallOutlivesItsChannelAndMessenger() {
    auto messenger = std::make_unique<Messenger>();
    Replies replies;
    std::vector<MethodResult> kept;
    {
      MethodChannel native(*messenger, "com.vantrel.screenshot");
      native.setMethodCallHandler([&](const MethodCall&, MethodResult result) { kept.push_back(result); });
      MethodChannel(*messenger, "com.vantrel.screenshot").invokeMethod("capture", {}, replies.handler());
    }
    messenger.reset();
    QVERIFY(replies.received.empty());

    kept[0].success(ChannelValue::List{});
    QCOMPARE(replies.only(), MethodResponse::success(ChannelValue::List{}));
  }

  // A reply may start the next call at once. The next call lands in the same container that holds the result
  // being answered; answering must not read that result again afterwards.
  void replyMayStartTheNextCall() {
    Messenger messenger;
    DeferredHandler native(messenger, systemChannel);
    MethodChannel caller(messenger, systemChannel);
    native.pending.reserve(1);  // the next push must move the container's storage

    Replies second;
    Replies first;
    caller.invokeMethod("getActiveApp", {}, [&](MethodResponse response) {
      first.received.push_back(std::move(response));
      caller.invokeMethod("getActiveApp", {}, second.handler());
    });
    native.pending[0].success("Editor");

    QCOMPARE(first.only(), MethodResponse::success("Editor"));
    QCOMPARE(native.pending.size(), std::size_t(2));
    QVERIFY(native.pending[0].isAnswered());
    QVERIFY(second.received.empty());
    native.pending[1].success("Terminal");
    QCOMPARE(second.only(), MethodResponse::success("Terminal"));
  }

  void handlerMayRemoveItselfWhileAnswering() {
    Messenger messenger;
    MethodChannel caller(messenger, systemChannel);
    auto native = std::make_unique<MethodChannel>(messenger, systemChannel);
    native->setMethodCallHandler([&](const MethodCall&, MethodResult result) {
      native.reset();
      result.success("last answer");
    });

    Replies replies;
    caller.invokeMethod("getActiveApp", {}, replies.handler());
    caller.invokeMethod("getActiveApp", {}, replies.handler());

    QCOMPARE(replies.received.size(), std::size_t(2));
    QCOMPARE(replies.received[0], MethodResponse::success("last answer"));
    QCOMPARE(replies.received[1], MethodResponse::notImplemented());
  }
};

QTEST_APPLESS_MAIN(MethodChannelTest)
#include "test_method_channel.moc"
