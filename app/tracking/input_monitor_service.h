#pragma once

#include "activity_window.h"
#include "channels/event_channel.h"
#include "shell/event_stream.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <optional>

namespace vantrel {

class Clock;

// Adds up the input counts the native side streams while a session runs, and cuts them into activity windows. Only
// counts arrive here: what was typed or where the pointer went never leaves the native side. A desktop that lets
// no program count input (Wayland) may still say in which seconds the user was active: those arrive as
// "activeSeconds", with no counts.
class InputMonitorService : public QObject {
  Q_OBJECT

 public:
  InputMonitorService(channels::Messenger& messenger, const Clock& clock, QObject* parent = nullptr);

  // Starts a fresh window and listens to the counts, unless already listening.
  void startMonitoring();
  // Stops listening; the counts since the last window are dropped.
  void stopMonitoring();
  // The window from the last close (or start) to now, with `activeApp` as the application at its end; the next
  // window starts at the same instant, so windows of a running stretch touch without gap or overlap.
  ActivityWindow closeWindow(std::optional<QString> activeApp);

  // False once the desktop session refused to let input be counted: its windows would only claim an idle user.
  bool canCount() const { return !m_refused; }

  // 600 counted inputs or more in a window are full activity, whatever the window's length.
  static qint64 activityPercent(const ActivityWindow& window);
  // Where only active time is known: the share of the window's seconds in which the user was active.
  static qint64 activeTimePercent(qint64 activeSeconds, qint64 windowSeconds);

 signals:
  // The desktop session cannot count input at all (no display, no rights): the user must be told, in the native
  // side's words.
  void unavailable(QString notice);

 private:
  void resetWindow();
  void addCounts(const channels::ChannelValue& event);
  void streamRefused(const channels::ChannelError& error);

  const Clock& m_clock;
  channels::EventChannel m_channel;
  EventStream m_stream;
  QDateTime m_windowStart;
  qint64 m_keyboardStrokes = 0;
  qint64 m_mouseClicks = 0;
  qint64 m_mouseScrolls = 0;
  qint64 m_mouseMovements = 0;
  qint64 m_activeSeconds = 0;
  bool m_refused = false;
};

}  // namespace vantrel
