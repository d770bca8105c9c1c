// The values the native side hands the app: input counts on the input stream (and its error events and refusals),
// the active application's name, and the files a capture made. The native side is part of the program, but what it
// reports comes from the window system and other programs, so the app must take any value of any shape.
//
// The input is a script: each step either makes the app do something (listen, close a window, ask for the active
// application, capture) or makes the native side send something; the values sent are decoded from the bytes that
// follow, nested at most kMaxDepth deep. The native side answers every call at once, so every call completes
// before the next step.

#include "channels/channel_value.h"
#include "channels/event_channel.h"
#include "channels/event_sink.h"
#include "channels/messenger.h"
#include "channels/method_channel.h"
#include "channels/native_channels.h"
#include "fuzz_support.h"
#include "shell/app_paths.h"
#include "tracking/active_app_service.h"
#include "tracking/input_monitor_service.h"
#include "tracking/screenshot_service.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>

using namespace vantrel;
using channels::ChannelValue;

namespace {

constexpr int kMaxDepth = 8;
constexpr int kMaxItems = 6;
constexpr int kMaxSteps = 64;

QString documents() {
  return fuzz::scratchFolder() + QStringLiteral("/documents");
}

QString screenshots() {
  return documents() + QStringLiteral("/screenshots");
}

class ScratchPaths final : public AppPaths {
 public:
  std::optional<QString> applicationSupportDirectory() const override { return fuzz::scratchFolder(); }
  std::optional<QString> documentsDirectory() const override { return documents(); }
};

// Texts worth more than random bytes: the keys and codes both ends agree on, names with space around them, and
// paths in, next to and outside the screenshot folder, through a link and through "..".
const std::vector<std::string>& knownTexts() {
  static const std::vector<std::string> texts = [] {
    const std::string folder = screenshots().toStdString();
    return std::vector<std::string>{
        "keyboardStrokes",
        "mouseClicks",
        "mouseScrolls",
        "mouseMovements",
        channels::NativeChannels::unavailableCode,
        "not_implemented",
        "",
        "  Firefox  ",
        " \t\n",
        folder + "/screenshot_1700000000000_mon0.png",
        folder + "/screenshot_1700000000000_mon1.png",
        folder + "/linked.png",
        folder + "/missing.png",
        folder + "/nested",
        folder,
        folder + "/../screenshots/screenshot_1700000000000_mon0.png",
        documents().toStdString() + "/outside.png",
        "/etc/passwd",
        "relative.png",
    };
  }();
  return texts;
}

// The fuzz input, read front to back; past its end every read gives zero.
class Script {
 public:
  Script(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

  bool done() const { return m_position >= m_size; }
  uint8_t byte() { return done() ? 0 : m_data[m_position++]; }

  std::int64_t integer() {
    static constexpr std::array<std::int64_t, 8> kEdges = {0,
                                                           1,
                                                           -1,
                                                           600,
                                                           std::numeric_limits<std::int64_t>::max(),
                                                           std::numeric_limits<std::int64_t>::min(),
                                                           std::numeric_limits<std::int64_t>::max() / 2,
                                                           1'000'000'000'000};
    const uint8_t pick = byte();
    if (pick < 128) return kEdges[pick % kEdges.size()];
    std::int64_t value = 0;
    for (int i = 0; i < 8; ++i) value = std::int64_t(std::uint64_t(value) << 8 | byte());
    return value;
  }

  double number() {
    static constexpr std::array<double, 8> kEdges = {0.5,
                                                     -0.5,
                                                     9.3e18,
                                                     -9.3e18,
                                                     std::numeric_limits<double>::infinity(),
                                                     -std::numeric_limits<double>::infinity(),
                                                     std::numeric_limits<double>::quiet_NaN(),
                                                     1e300};
    const uint8_t pick = byte();
    if (pick < 128) return kEdges[pick % kEdges.size()];
    std::uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits = bits << 8 | byte();
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }

  std::string text() {
    const uint8_t pick = byte();
    if (pick < 128) return knownTexts()[pick % knownTexts().size()];
    std::string value;
    const size_t length = pick % 48;
    for (size_t i = 0; i < length && !done(); ++i) value += char(byte());
    return value;
  }

  ChannelValue value(int depth = 0) {
    switch (byte() % 8) {
      case 0:
        return ChannelValue();
      case 1:
        return ChannelValue(byte() % 2 == 1);
      case 2:
        return ChannelValue(integer());
      case 3:
        return ChannelValue(number());
      case 4:
        return ChannelValue(text());
      case 5: {
        if (depth >= kMaxDepth) return ChannelValue();
        ChannelValue::List list;
        for (int i = byte() % kMaxItems; i > 0 && !done(); --i) list.push_back(value(depth + 1));
        return ChannelValue(std::move(list));
      }
      case 6: {
        if (depth >= kMaxDepth) return ChannelValue();
        ChannelValue::Map map;
        for (int i = byte() % kMaxItems; i > 0 && !done(); --i) map.insert_or_assign(text(), value(depth + 1));
        return ChannelValue(std::move(map));
      }
      default: {
        // The shape the input stream sends, with numbers of any kind in it.
        ChannelValue::Map counts;
        for (const char* key : {"keyboardStrokes", "mouseClicks", "mouseScrolls", "mouseMovements"}) {
          counts.insert_or_assign(key, byte() % 2 ? ChannelValue(integer()) : ChannelValue(number()));
        }
        return ChannelValue(std::move(counts));
      }
    }
  }

  channels::ChannelError error() {
    std::string code = text();
    std::string message = text();
    return {std::move(code), std::move(message), value()};
  }

  // Answers a call as the script says: with a value, an error, "not implemented", or not at all (the caller then
  // gets "no_reply" when the result is dropped).
  void answer(const channels::MethodResult& result) {
    switch (byte() % 4) {
      case 0:
        result.success(value());
        break;
      case 1:
        result.error(error());
        break;
      case 2:
        result.notImplemented();
        break;
      default:
        break;
    }
  }

 private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_position = 0;
};

template <class T>
QCoro::Task<> keep(QCoro::Task<T> task, std::optional<T>& out) {
  out = co_await task;
}

// The native side answers before the call returns, so the app's task must be done by then.
template <class T>
T completed(QCoro::Task<T> task) {
  std::optional<T> out;
  QCoro::Task<> kept = keep(std::move(task), out);
  if (!kept.isReady() || !out) std::abort();
  return std::move(*out);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::startQt();
  QDir().mkpath(screenshots() + "/nested");
  for (const QString& name :
       {QString(screenshots() + "/screenshot_1700000000000_mon0.png"), QString(documents() + "/outside.png")}) {
    QFile file(name);
    if (!file.open(QIODevice::WriteOnly)) std::abort();
    file.write("\x89PNG\r\n\x1a\n");
  }
  QFile::link(QString(documents() + "/outside.png"), QString(screenshots() + "/linked.png"));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Script script(data, size);
  const fuzz::FixedClock clock;
  fuzz::SilentTimers timers;
  const ScratchPaths paths;

  channels::Messenger messenger;
  // The native side.
  std::unique_ptr<channels::EventSink> sink;
  channels::EventChannel input(messenger, channels::NativeChannels::input);
  input.setStreamHandler(
      {.onListen = [&](const ChannelValue&,
                       std::unique_ptr<channels::EventSink> given) -> std::optional<channels::ChannelError> {
         if (script.byte() % 4 == 0) return script.error();
         sink = std::move(given);
         return std::nullopt;
       },
       .onCancel = [&](const ChannelValue&) -> std::optional<channels::ChannelError> {
         if (script.byte() % 8 == 0) return script.error();
         return std::nullopt;
       }});
  const auto answerCalls = [&](const channels::MethodCall&, channels::MethodResult result) { script.answer(result); };
  channels::MethodChannel system(messenger, channels::NativeChannels::system);
  system.setMethodCallHandler(answerCalls);
  channels::MethodChannel screenshot(messenger, channels::NativeChannels::screenshot);
  screenshot.setMethodCallHandler(answerCalls);

  // The app's side.
  InputMonitorService monitor(messenger, clock);
  ActiveAppService activeApp(messenger, timers);
  ScreenshotService capture(messenger, paths, clock, timers);
  const QString folder = QFileInfo(screenshots()).canonicalFilePath();

  for (int step = 0; step < kMaxSteps && !script.done(); ++step) {
    switch (script.byte() % 7) {
      case 0:
        monitor.startMonitoring();
        break;
      case 1:
        if (sink) sink->success(script.value());
        break;
      case 2:
        if (sink) {
          const channels::ChannelError error = script.error();
          sink->error(error.code, error.message, error.details);
        }
        break;
      case 3: {
        const ActivityWindow window = monitor.closeWindow(std::nullopt);
        if (window.activityPercent < 0 || window.activityPercent > 100) std::abort();
        break;
      }
      case 4:
        (void)completed(activeApp.activeApp());
        break;
      case 5:
        // Only regular files of ours, in the screenshot folder itself, may be uploaded.
        for (const QString& file : completed(capture.capture())) {
          const QFileInfo info(file);
          if (info.isSymLink() || !info.isFile() || QFileInfo(info.absolutePath()).canonicalFilePath() != folder) {
            std::abort();
          }
        }
        break;
      default:
        monitor.stopMonitoring();
        break;
    }
  }
  return 0;
}
