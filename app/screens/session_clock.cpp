#include "session_clock.h"

#include "screens/widgets/accessible_role.h"
#include "screens/widgets/theme.h"

#include <QPaintEvent>
#include <QPainter>

namespace vantrel {

SessionClock::SessionClock(QWidget* parent) : QWidget(parent), m_color(Theme::kText) {
  AccessibleRole::assign(this, QAccessible::StaticText);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFont(Theme::monoFont(52, QFont::ExtraBold));
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  setFixedHeight(sizeHint().height());
}

void SessionClock::setText(const QString& text) {
  if (text == m_text) return;
  m_text = text;
  setAccessibleName(text);
  update();
}

void SessionClock::setColor(const QColor& color) {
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
