#include "session_clock.h"

#include "screens/widgets/theme.h"

#include <QPainter>

namespace vantrel {

SessionClock::SessionClock(QWidget* parent) : QWidget(parent), m_color(Theme::kText) {
  setAttribute(Qt::WA_TranslucentBackground);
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

void SessionClock::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.setPen(m_color);
  painter.drawText(rect(), Qt::AlignCenter, m_text);
}

}  // namespace vantrel
