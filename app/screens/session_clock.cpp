#include "session_clock.h"

#include "screens/widgets/accessible_role.h"
#include "screens/widgets/theme.h"
#include "tracking/session_texts.h"

#include <QPaintEvent>
#include <QPainter>

namespace vantrel {

namespace {

constexpr QColor kIdle{0xFF, 0xFF, 0xFF, 0x2E};  // white at 18 %

// Running on, as it does every second while a session runs (or a few seconds at once, after a busy moment): nothing
// a screen reader should be told of. Stopped to zero, jumped, or turned back, the clock means something new.
bool runsOn(std::chrono::seconds from, std::chrono::seconds to) {
  return to > from && to - from < std::chrono::minutes(1);
}

}  // namespace

SessionClock::SessionClock(QWidget* parent)
    : QWidget(parent), m_text(SessionTexts::clock(m_elapsed)), m_color(Theme::kText) {
  AccessibleRole::assign(this, QAccessible::StaticText);
  // A screen reader asking what the clock says gets the time of that moment.
  AccessibleRole::setNameSource(this, [this] { return m_text; });
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFont(Theme::monoFont(52, QFont::ExtraBold));
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  setFixedHeight(sizeHint().height());
}

void SessionClock::setElapsed(std::chrono::seconds elapsed) {
  if (elapsed == m_elapsed) return;
  const bool announce = !runsOn(m_elapsed, elapsed);
  m_elapsed = elapsed;
  m_text = SessionTexts::clock(elapsed);
  if (announce) AccessibleRole::announceName(this);
  update();
}

void SessionClock::setStatus(TimerStatus status) {
  QColor color;
  switch (status) {
    case TimerStatus::active:
      color = Theme::kText;
      break;
    case TimerStatus::paused:
      color = Theme::kAmber;
      break;
    case TimerStatus::idle:
    case TimerStatus::completed:
      color = kIdle;
      break;
  }
  if (color == m_color) return;
  m_color = color;
  update();
}

QSize SessionClock::sizeHint() const {
  const QFontMetrics metrics(font());
  return {metrics.horizontalAdvance(QStringLiteral("00:00:00")), metrics.height()};
}

const SessionClock::Glyph& SessionClock::glyph(QChar character) {
  auto found = m_glyphs.find(character);
  if (found == m_glyphs.end()) {
    Glyph made{QStaticText(QString(character)), QFontMetricsF(font()).horizontalAdvance(character)};
    made.text.setTextFormat(Qt::PlainText);
    made.text.prepare(QTransform(), font());
    found = m_glyphs.insert(character, made);
  }
  return *found;
}

void SessionClock::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.fillRect(event->rect(), Theme::kBackground);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.setPen(m_color);
  painter.setFont(font());
  qreal width = 0;
  for (const QChar character : std::as_const(m_text)) width += glyph(character).advance;
  const QFontMetricsF metrics(font());
  QPointF at((this->width() - width) / 2, (height() - metrics.height()) / 2);
  for (const QChar character : std::as_const(m_text)) {
    const Glyph& drawn = glyph(character);
    painter.drawStaticText(at, drawn.text);
    at.rx() += drawn.advance;
  }
}

}  // namespace vantrel
