#include "channels/messenger.h"
#include "channels/method_channel.h"
#include "channels/method_result.h"
#include "shell/channel_call.h"
#include "virtual_time.h"

#include <QTest>

#include <memory>
#include <optional>
#include <vector>

using namespace std::chrono_literals;
using vantrel::ChannelCallError;
using vantrel::invokeChannelMethod;
using vantrel::channels::ChannelError;
using vantrel::channels::ChannelValue;
using vantrel::channels::Messenger;
using vantrel::channels::MethodCall;
using vantrel::channels::MethodChannel;
using vantrel::channels::MethodResult;
using vantrel::test::VirtualTime;

namespace vantrel::channels {

// Readable QCOMPARE failures.
inline char* toString(const ChannelValue& value) {
  return qstrdup(value.describe().c_str());
}

}  // namespace vantrel::channels

namespace {

const std::string systemChannel = "com.vantrel.system";
constexpr std::chrono::milliseconds kTimeout = 2s;

// The native side of the system channel. How it answers is up to each test; it keeps every call it was given so
// that a test can answer later, or never.
struct NativeSystem {
  explicit NativeSystem(Messenger& messenger) : channel(std::make_unique<MethodChannel>(messenger, systemChannel)) {
    channel->setMethodCallHandler([this](const MethodCall& call, MethodResult result) {
      methods.push_back(call.method);
      arguments.push_back(call.arguments);
      if (onCall) onCall(result);
      if (keep) held.push_back(result);
    });
  }

  std::function<void(const MethodResult&)> onCall;
  bool keep = true;
  std::vector<std::string> methods;
  std::vector<ChannelValue> arguments;
  std::vector<MethodResult> held;
  std::unique_ptr<MethodChannel> channel;
};

// What the awaiting side saw, and how many times it was resumed.
struct Outcome {
  int resumed = 0;
  std::optional<ChannelValue> value;
  std::optional<ChannelCallError> error;

  QString describe() const {
    if (resumed == 0) return "still waiting";
    QString text = value ? "value " + QString::fromStdString(value->describe()) : QString::fromUtf8(error->what());
    if (resumed > 1) text += " (resumed " + QString::number(resumed) + " times)";
    return text;
  }
};

QCoro::Task<> record(QCoro::Task<ChannelValue> call, Outcome* out) {
  try {
    out->value = co_await call;
  } catch (const ChannelCallError& error) {
    out->error = error;
  }
  ++out->resumed;
}

// One messenger with the native system channel and the app's own handle on the same name.
struct Channels {
  VirtualTime time;
  std::unique_ptr<Messenger> messenger = std::make_unique<Messenger>();
  NativeSystem native{*messenger};
  std::unique_ptr<MethodChannel> app = std::make_unique<MethodChannel>(*messenger, systemChannel);
  Outcome outcome;

  // The time-out timer is started before the call, so it is there even for answers given at once.
  QCoro::Task<> call(const char* method = "getActiveApp") {
    ChannelValue arguments = ChannelValue::Map{{"window", 7}};
    return record(invokeChannelMethod(*app, method, std::move(arguments), time, kTimeout), &outcome);
  }
};

void answer(const MethodResult& result, const QString& how) {
  if (how == u"value") result.success(ChannelValue::Map{{"appName", "Editor"}});
  if (how == u"null") result.success();
  if (how == u"error") result.error("bad_args", "no such window", ChannelValue::Map{{"window", 7}});
  if (how == u"not implemented") result.notImplemented();
  if (how == u"value, then an error") {
    result.success(1);
    result.error("late", "second answer");
  }
}

}  // namespace

class TestChannelCall : public QObject {
  Q_OBJECT

 private slots:
  void answers_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("atOnce");
    QTest::addColumn<QString>("outcome");
    const QList<QPair<QString, QString>> answers = {
        {"value", "value {\"appName\": \"Editor\"}"},
        {"null", "value null"},
        {"error", "com.vantrel.system getActiveApp: error bad_args: no such window (details: {\"window\": 7})"},
        {"not implemented", "com.vantrel.system getActiveApp: not implemented"},
        {"value, then an error", "value 1"},
        {"released unanswered",
         "com.vantrel.system getActiveApp: error no_reply: The handler released the call without answering"},
    };
    for (const auto& [how, outcome] : answers) {
      QTest::addRow("%s, at once", qPrintable(how)) << how << true << outcome;
      QTest::addRow("%s, later", qPrintable(how)) << how << false << outcome;
    }
  }

  // At once: the answer comes inside the call, before invokeChannelMethod returns. Later: from the native side
  // after the caller is suspended. Either way the caller resumes once, and the time-out timer is gone.
  void answers() {
    QFETCH(QString, how);
    QFETCH(bool, atOnce);
    QFETCH(QString, outcome);
    Channels channels;
    channels.native.keep = !atOnce || how != u"released unanswered";
    if (atOnce) channels.native.onCall = [how](const MethodResult& result) { answer(result, how); };

    auto call = channels.call();
    QCOMPARE(call.isReady(), atOnce);
    if (!atOnce) {
      QCOMPARE(channels.outcome.describe(), QStringLiteral("still waiting"));
      if (how == u"released unanswered") {
        channels.native.held.clear();  // a native side that drops the call it was working on
      } else {
        answer(channels.native.held.front(), how);
      }
    }

    QCOMPARE(channels.outcome.describe(), outcome);
    QCOMPARE(channels.native.methods, std::vector<std::string>{"getActiveApp"});
    QCOMPARE(channels.native.arguments.front(), (ChannelValue(ChannelValue::Map{{"window", 7}})));
    QCOMPARE(channels.time.pendingTimersWithin(kTimeout), 0);
    channels.time.advance(kTimeout);
    QCOMPARE(channels.outcome.resumed, 1);
  }

  void theErrorCarriesWhatTheNativeSideSaid() {
    Channels channels;
    channels.native.onCall = [](const MethodResult& result) { answer(result, "error"); };
    auto call = channels.call();

    QVERIFY(channels.outcome.error);
    const ChannelCallError& error = *channels.outcome.error;
    QCOMPARE(error.reason(), ChannelCallError::Reason::Error);
    QCOMPARE(error.channel(), systemChannel);
    QCOMPARE(error.method(), std::string("getActiveApp"));
    QCOMPARE(error.channelError(), (ChannelError{"bad_args", "no such window", ChannelValue::Map{{"window", 7}}}));
  }

  void noNativeSideIsNotImplemented() {
    Channels channels;
    channels.native.channel.reset();
    auto call = channels.call();
    QVERIFY(call.isReady());
    QVERIFY(channels.outcome.error);
    QCOMPARE(channels.outcome.error->reason(), ChannelCallError::Reason::NotImplemented);
    QCOMPARE(channels.outcome.error->channelError(), ChannelError{});
  }

  // The time-out runs on the injected timers; an answer after it changes nothing.
  void timesOutOnTheInjectedTimers_data() {
    QTest::addColumn<QString>("lateAnswer");
    QTest::newRow("never answered") << "";
    QTest::newRow("answered after the time-out") << "value";
    QTest::newRow("refused after the time-out") << "error";
  }

  void timesOutOnTheInjectedTimers() {
    QFETCH(QString, lateAnswer);
    Channels channels;
    auto call = channels.call();

    channels.time.advance(kTimeout - 1ms);
    QCOMPARE(channels.outcome.resumed, 0);
    channels.time.advance(1ms);
    QCOMPARE(channels.outcome.describe(), QStringLiteral("com.vantrel.system getActiveApp: no answer within 2000 ms"));
    QCOMPARE(channels.outcome.error->reason(), ChannelCallError::Reason::TimedOut);

    if (!lateAnswer.isEmpty()) answer(channels.native.held.front(), lateAnswer);
    channels.native.held.clear();
    channels.time.advance(kTimeout);
    QCOMPARE(channels.outcome.resumed, 1);
    QVERIFY(!channels.outcome.value);
    QCOMPARE(channels.outcome.error->reason(), ChannelCallError::Reason::TimedOut);
  }

  // Calls still being answered keep their results, whatever the caller's side has lost meanwhile.
  void anAnswerStillArrivesAfterTheChannelsGo_data() {
    QTest::addColumn<QString>("gone");
    QTest::newRow("the app's channel") << "app";
    QTest::newRow("the native channel") << "native";
    QTest::newRow("the messenger and both channels") << "all";
  }

  void anAnswerStillArrivesAfterTheChannelsGo() {
    QFETCH(QString, gone);
    auto channels = std::make_unique<Channels>();
    auto call = channels->call();
    const MethodResult held = channels->native.held.front();
    Outcome* outcome = &channels->outcome;

    if (gone == u"app" || gone == u"all") channels->app.reset();
    if (gone == u"native" || gone == u"all") channels->native.channel.reset();
    if (gone == u"all") channels->messenger.reset();
    held.success(42);

    QCOMPARE(outcome->describe(), QStringLiteral("value 42"));
  }

  // A caller that calls again from where it resumed (a poll loop) gets each answer once, in order, even when
  // every answer comes at once and the calls nest inside one another.
  void aResumedCallerMayCallAgain() {
    Channels channels;
    int next = 0;
    channels.native.keep = false;
    channels.native.onCall = [&next](const MethodResult& result) { result.success(++next); };
    std::vector<ChannelValue> seen;
    auto loop = [](Channels* on, std::vector<ChannelValue>* out) -> QCoro::Task<> {
      for (int i = 0; i < 3; ++i) {
        ChannelValue none;
        out->push_back(co_await invokeChannelMethod(*on->app, "poll", std::move(none), on->time, kTimeout));
      }
    }(&channels, &seen);
    QVERIFY(loop.isReady());
    QCOMPARE(seen, (std::vector<ChannelValue>{1, 2, 3}));
    QCOMPARE(channels.time.pendingTimersWithin(kTimeout), 0);
  }
};

QTEST_GUILESS_MAIN(TestChannelCall)
#include "test_channel_call.moc"
