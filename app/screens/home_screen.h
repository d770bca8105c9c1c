#pragma once

#include "screens/widgets/screen.h"
#include "tracking/timer_status.h"

#include <QCoroTask>
#include <QSize>

#include <optional>

class QLabel;

namespace vantrel {

class ActionRow;
class AppButton;
class DayCompleteCard;
class FiguresRow;
class LatestScreenshotPanel;
class NoProjectsNotice;
class ProjectPicker;
class RecordingUnavailableNotice;
class SessionClock;
class StatusIndicator;
class SyncProgressCard;
class UnendedSessionBanner;

// The screen the user works with all day: the project to track, the session's clock and controls, and the
// day's figures. It keeps no session state: the tracking controller and the sync manager hold it all, and every
// change they announce is drawn from their current values.
class HomeScreen : public Screen {
  Q_OBJECT

 public:
  // Taller than onboarding's window: the clock, the latest screenshot and the figures share one column.
  static constexpr QSize kWindowSize{360, 700};

  explicit HomeScreen(Navigator& navigator);
  ~HomeScreen() override;

  ProjectPicker* picker() const { return m_picker; }
  StatusIndicator* statusIndicator() const { return m_status; }
  SessionClock* clock() const { return m_clock; }
  QLabel* statusLine() const { return m_statusLine; }
  LatestScreenshotPanel* screenshotPanel() const { return m_screenshotPanel; }
  NoProjectsNotice* noProjectsNotice() const { return m_noProjects; }
  RecordingUnavailableNotice* recordingUnavailableNotice() const { return m_recordingUnavailable; }
  ActionRow* actions() const { return m_actions; }
  DayCompleteCard* dayComplete() const { return m_dayComplete; }
  SyncProgressCard* syncProgress() const { return m_syncCard; }
  FiguresRow* figures() const { return m_figures; }
  UnendedSessionBanner* unendedBanner() const { return m_unended; }
  // What waits to be sent and why; hidden while the service takes everything.
  QLabel* waitingNotice() const { return m_waiting; }

 protected:
  void onFirstFrame() override;
  void onLeaveStack() override;
  bool event(QEvent* event) override;

 private:
  // A hidden or minimised window is not drawn: the controller's change of every second is rendered when the screen
  // is seen again, not into widgets nobody sees.
  void renderWhenSeen();
  void render();
  // What changes only with the session's state: which parts show, and the clock's colour.
  void applyStatus(TimerStatus status);
  void startTracking();
  // The banner's second answer: ends the session it found at start, or ends it and starts afresh after a refused start.
  void endUnendedSession();
  static QCoro::Task<> runStart(HomeScreen* screen);

  bool m_renderDue = false;
  AppButton* m_settings;
  ProjectPicker* m_picker;
  QWidget* m_syncSlot;
  SyncProgressCard* m_syncCard;
  QWidget* m_unendedSlot;
  UnendedSessionBanner* m_unended;
  QWidget* m_session;
  StatusIndicator* m_status;
  SessionClock* m_clock;
  QLabel* m_statusLine;
  QLabel* m_waiting;
  LatestScreenshotPanel* m_screenshotPanel;
  NoProjectsNotice* m_noProjects;
  RecordingUnavailableNotice* m_recordingUnavailable;
  ActionRow* m_actions;
  QWidget* m_dayCompleteArea;
  DayCompleteCard* m_dayComplete;
  FiguresRow* m_figures;
  std::optional<TimerStatus> m_shownStatus;
};

}  // namespace vantrel
