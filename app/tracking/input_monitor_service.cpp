#include "input_monitor_service.h"

#include "channels/native_channels.h"
#include "core/clock.h"
#include "core/logger.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vantrel {
namespace {

const QString kTag = QStringLiteral("InputMonitorService");

// The counts come from outside the app: a value that would overflow the total stops at the largest one.
qint64 saturatingAdd(qint64 total, qint64 more) {
  qint64 sum = 0;
  if (!__builtin_add_overflow(total, more, &sum)) return sum;
  return more > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
}

}  // namespace

InputMonitorService::InputMonitorService(channels::Messenger& messenger, const Clock& clock, QObject* parent)
    : QObject(parent), m_clock(clock), m_channel(messenger, channels::NativeChannels::input), m_stream(this) {
  resetWindow();
  connect(&m_stream, &EventStream::event, this, &InputMonitorService::addCounts);
  connect(&m_stream, &EventStream::failed, this, [](const channels::ChannelError& error) {
    log(kTag, u"input event stream error: " % QString::fromStdString(error.describe()));
  });
  connect(&m_stream, &EventStream::refused, this, &InputMonitorService::streamRefused);
}

void InputMonitorService::startMonitoring() {
  resetWindow();
  if (!m_stream.isActive()) m_stream.listen(m_channel);
}

void InputMonitorService::stopMonitoring() {
  m_stream.cancel();
  resetWindow();
}

ActivityWindow InputMonitorService::closeWindow(std::optional<QString> activeApp) {
  ActivityWindow window;
  window.windowStart = m_windowStart;
  window.windowEnd = m_clock.now();
  window.activeApp = std::move(activeApp);
  window.keyboardStrokes = m_keyboardStrokes;
  window.mouseClicks = m_mouseClicks;
  window.mouseScrolls = m_mouseScrolls;
  window.mouseMovements = m_mouseMovements;
  window.activityPercent = activityPercent(window);
  // Where the desktop tells only whether the user was active, the counts stay zero and the share of the window's
  // seconds with input is the activity; counts are never made up from it.
  const bool counted = window.keyboardStrokes || window.mouseClicks || window.mouseScrolls || window.mouseMovements;
  if (!counted && m_activeSeconds > 0) {
    window.activityPercent = activeTimePercent(m_activeSeconds, window.windowStart.secsTo(window.windowEnd));
  }
  m_windowStart = window.windowEnd;
  m_keyboardStrokes = m_mouseClicks = m_mouseScrolls = m_mouseMovements = m_activeSeconds = 0;
  return window;
}

qint64 InputMonitorService::activityPercent(const ActivityWindow& window) {
  // In floating point: four counts from outside may add up past what an integer holds.
  const double total = double(window.keyboardStrokes) + double(window.mouseClicks) + double(window.mouseScrolls) +
                       double(window.mouseMovements);
  if (total == 0) return 0;
  return qint64(std::round(std::clamp(total / 600.0 * 100.0, 0.0, 100.0)));
}

qint64 InputMonitorService::activeTimePercent(qint64 activeSeconds, qint64 windowSeconds) {
  if (activeSeconds <= 0 || windowSeconds <= 0) return 0;
  return qint64(std::round(std::clamp(double(activeSeconds) / double(windowSeconds) * 100.0, 0.0, 100.0)));
}

void InputMonitorService::resetWindow() {
  m_windowStart = m_clock.now();
  m_keyboardStrokes = m_mouseClicks = m_mouseScrolls = m_mouseMovements = m_activeSeconds = 0;
}

void InputMonitorService::addCounts(const channels::ChannelValue& event) {
  const channels::ChannelValue::Map* counts = event.asMap();
  if (!counts) return;
  const auto count = [counts](const char* key) -> qint64 {
    const auto found = counts->find(key);
    return found == counts->end() ? 0 : found->second.toTruncatedInt().value_or(0);
  };
  m_keyboardStrokes = saturatingAdd(m_keyboardStrokes, count("keyboardStrokes"));
  m_mouseClicks = saturatingAdd(m_mouseClicks, count("mouseClicks"));
  m_mouseScrolls = saturatingAdd(m_mouseScrolls, count("mouseScrolls"));
  m_mouseMovements = saturatingAdd(m_mouseMovements, count("mouseMovements"));
  m_activeSeconds = saturatingAdd(m_activeSeconds, std::max<qint64>(count("activeSeconds"), 0));
}

void InputMonitorService::streamRefused(const channels::ChannelError& error) {
  // A platform without the stream simply counts nothing; a session that cannot count is something the user sees.
  if (error.code == EventStream::kNotImplementedCode) return;
  if (error.code == channels::NativeChannels::unavailableCode) {
    m_refused = true;
    emit unavailable(QString::fromStdString(error.message));
    return;
  }
  log(kTag, u"input event stream error: " % QString::fromStdString(error.describe()));
}

}  // namespace vantrel
