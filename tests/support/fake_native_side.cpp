#include "fake_native_side.h"

#include "channels/native_channels.h"

#include <QFile>

namespace vantrel::test {
namespace {

// A 1x1 PNG: the app and the service only pass the bytes on.
const QByteArray kTinyPng = QByteArray::fromBase64(
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==");

}  // namespace

FakeNativeSide::FakeNativeSide(channels::Messenger& messenger)
    : m_system(messenger, channels::NativeChannels::system),
      m_screenshot(messenger, channels::NativeChannels::screenshot),
      m_recording(messenger, channels::NativeChannels::recording),
      m_input(messenger, channels::NativeChannels::input) {
  m_system.setMethodCallHandler([this](const channels::MethodCall& call, channels::MethodResult result) {
    if (call.method != "getActiveApp") return result.notImplemented();
    if (activeAppError) return result.error(*activeAppError);
    result.success(activeApp ? channels::ChannelValue(*activeApp) : channels::ChannelValue());
  });
  m_screenshot.setMethodCallHandler([this](const channels::MethodCall& call, channels::MethodResult result) {
    if (call.method != "capture") return result.notImplemented();
    ++m_captures;
    if (captureError) return result.error(*captureError);
    const channels::ChannelValue::Map* arguments = call.arguments.asMap();
    const auto path = arguments ? arguments->find("path") : channels::ChannelValue::Map::const_iterator();
    const std::string* base = arguments && path != arguments->end() ? path->second.asString() : nullptr;
    if (!base) return result.error("bad_args", "Expected a { path } map");
    m_bases << QString::fromStdString(*base);
    if (holdCaptures) {
      m_held.append({m_bases.last(), result});
      return;
    }
    answerCapture(m_bases.last(), result);
  });
  m_recording.setMethodCallHandler([this](const channels::MethodCall& call, channels::MethodResult result) {
    if (call.method != "getLimits" || !limits) return result.notImplemented();
    ++m_limitsAsked;
    result.success(*limits);
  });
  m_input.setStreamHandler(
      {.onListen = [this](const channels::ChannelValue&,
                          std::unique_ptr<channels::EventSink> sink) -> std::optional<channels::ChannelError> {
         ++m_listens;
         if (listenError) return listenError;
         m_sink = std::move(sink);
         return std::nullopt;
       },
       .onCancel = [this](const channels::ChannelValue&) -> std::optional<channels::ChannelError> {
         m_sink.reset();
         return std::nullopt;
       }});
}

void FakeNativeSide::releaseCaptures() {
  const QList<HeldCapture> held = std::exchange(m_held, {});
  for (const HeldCapture& capture : held) answerCapture(capture.base, capture.result);
}

void FakeNativeSide::answerCapture(const QString& base, const channels::MethodResult& result) {
  channels::ChannelValue::List files;
  const QString stem = base.endsWith(u".png") ? base.chopped(4) : base;
  for (int index = 0; index < monitors; ++index) {
    const QString file = stem + QStringLiteral("_mon%1.png").arg(index);
    if (!unwritten.contains(index)) {
      QFile png(file);
      if (png.open(QIODevice::WriteOnly)) png.write(kTinyPng);
    }
    files.emplace_back(file.toStdString());
  }
  result.success(channels::ChannelValue(std::move(files)));
}

void FakeNativeSide::sendCounts(const Counts& counts) {
  channels::ChannelValue::Map event;
  event.emplace("keyboardStrokes", counts.keyboardStrokes);
  event.emplace("mouseClicks", counts.mouseClicks);
  event.emplace("mouseScrolls", counts.mouseScrolls);
  event.emplace("mouseMovements", counts.mouseMovements);
  sendEvent(channels::ChannelValue(std::move(event)));
}

void FakeNativeSide::sendEvent(const channels::ChannelValue& event) {
  if (m_sink) m_sink->success(event);
}

}  // namespace vantrel::test
