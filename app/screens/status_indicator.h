#pragma once

#include "tracking/timer_status.h"

#include <QColor>
#include <QWidget>

class QLabel;

namespace vantrel {

// The session's state at a glance above the clock: a coloured dot and its words ("Tracking · Active").
class StatusIndicator : public QWidget {
  Q_OBJECT

 public:
  explicit StatusIndicator(QWidget* parent = nullptr);

  void setStatus(TimerStatus status);
  TimerStatus status() const { return m_status; }
  QString text() const;
  QColor dotColor() const { return m_dotColor; }
  QColor textColor() const;

  static QColor dotColorFor(TimerStatus status);
  static QString textFor(TimerStatus status);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void apply();

  TimerStatus m_status = TimerStatus::idle;
  QColor m_dotColor;
  QLabel* m_label;
};

}  // namespace vantrel
