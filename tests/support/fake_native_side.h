#pragma once

#include "channels/channel_error.h"
#include "channels/event_channel.h"
#include "channels/event_sink.h"
#include "channels/method_channel.h"
#include "channels/method_result.h"

#include <QList>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>
#include <string>

namespace vantrel::test {

// The three native channels as a test scripts them, on the messenger the app under test uses:
//
//   FakeNativeSide native(fixture.messenger);
//   native.monitors = 2;                       // each capture writes two small PNGs beside the base path
//   native.activeApp = std::nullopt;           // "getActiveApp" answers null
//   native.sendCounts({.keyboardStrokes = 3});  // one input event, if the app listens
//
// Captures are answered at once unless `holdCaptures` is set; held ones are answered by releaseCaptures(), so a test
// can act while a capture is on its way. The files are written when the capture is answered.
class FakeNativeSide {
 public:
  struct Counts {
    qint64 keyboardStrokes = 0;
    qint64 mouseClicks = 0;
    qint64 mouseScrolls = 0;
    qint64 mouseMovements = 0;
  };

  explicit FakeNativeSide(channels::Messenger& messenger);

  // --- "getActiveApp": this name, or null; `activeAppError` answers an error instead.
  std::optional<std::string> activeApp = "Code Editor";
  std::optional<channels::ChannelError> activeAppError;

  // --- "capture": one file per monitor, "<base>_mon<i>.png"; the indices in `unwritten` are answered but never
  // written; `captureError` answers an error instead.
  int monitors = 1;
  QSet<int> unwritten;
  std::optional<channels::ChannelError> captureError;
  bool holdCaptures = false;
  int captureCount() const { return m_captures; }
  // The base paths the app asked for, in order.
  const QStringList& captureBases() const { return m_bases; }
  void releaseCaptures();

  // --- "getLimits" on "com.vantrel.recording": this answer; none answers "not implemented", as on a platform
  // that has nothing to tell.
  std::optional<channels::ChannelValue> limits;
  int limitsAsked() const { return m_limitsAsked; }

  // --- "com.vantrel.input": `listenError` refuses the next listens.
  std::optional<channels::ChannelError> listenError;
  bool isListening() const { return m_sink != nullptr; }
  int listenCount() const { return m_listens; }
  void sendCounts(const Counts& counts);
  void sendEvent(const channels::ChannelValue& event);

 private:
  struct HeldCapture {
    QString base;
    channels::MethodResult result;
  };
  void answerCapture(const QString& base, const channels::MethodResult& result);

  channels::MethodChannel m_system;
  channels::MethodChannel m_screenshot;
  channels::MethodChannel m_recording;
  channels::EventChannel m_input;
  std::unique_ptr<channels::EventSink> m_sink;
  QList<HeldCapture> m_held;
  QStringList m_bases;
  int m_captures = 0;
  int m_listens = 0;
  int m_limitsAsked = 0;
};

}  // namespace vantrel::test
