#pragma once

#include "tracking/timer_status.h"

#include <QWidget>

#include <functional>

namespace vantrel {

class AppButton;

// The controls for the session under the clock: "Start Timer" while idle; "Pause" or "Resume" beside the stop
// button while a session runs; nothing once the day is complete.
class ActionRow : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kHeight = 48;

  struct Actions {
    std::function<void()> start;
    std::function<void()> pause;
    std::function<void()> resume;
    std::function<void()> stop;
  };

  explicit ActionRow(Actions actions, QWidget* parent = nullptr);

  void setStatus(TimerStatus status);
  // Whether a start may be asked for (a project is chosen), and whether one is on its way.
  void setStartState(bool allowed, bool starting);

  AppButton* startButton() const { return m_start; }
  AppButton* pauseButton() const { return m_pause; }
  AppButton* resumeButton() const { return m_resume; }
  AppButton* stopButton() const { return m_stop; }
  // The session's next step, which Enter presses: Start, Pause or Resume; none once the day is complete.
  AppButton* mainButton() const;

 private:
  AppButton* m_start;
  AppButton* m_pause;
  AppButton* m_resume;
  AppButton* m_stop;
};

}  // namespace vantrel
