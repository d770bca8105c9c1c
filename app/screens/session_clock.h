#pragma once

#include "tracking/timer_status.h"

#include <QColor>
#include <QHash>
#include <QStaticText>
#include <QWidget>

#include <chrono>

namespace vantrel {

// The large running clock ("00:01:05"). It changes every second while a session runs, so a new text only
// repaints it: its size never depends on the text, and nothing around it is laid out again. It paints its own
// background (the screen's), so that nothing behind it is painted again either, and draws each character from a
// layout made once: shaping a new text every second was most of what a running clock cost.
//
// A screen reader reads the time it shows whenever it asks, and is told of a new time only when the clock stops,
// starts over or jumps: told every second, it would talk over everything else.
class SessionClock : public QWidget {
  Q_OBJECT

 public:
  explicit SessionClock(QWidget* parent = nullptr);

  void setElapsed(std::chrono::seconds elapsed);
  QString text() const { return m_text; }
  // White while the session runs, amber while it is paused, faint otherwise.
  void setStatus(TimerStatus status);
  QColor color() const { return m_color; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  struct Glyph {
    QStaticText text;
    qreal advance = 0;
  };
  const Glyph& glyph(QChar character);

  std::chrono::seconds m_elapsed{0};
  QString m_text;
  QColor m_color;
  QHash<QChar, Glyph> m_glyphs;
};

}  // namespace vantrel
