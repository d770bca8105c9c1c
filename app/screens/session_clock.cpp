#include "session_clock.h"

#include "screens/widgets/accessible_role.h"
#include "screens/widgets/theme.h"

#include <QPaintEvent>
#include <QPainter>

#include <optional>

namespace vantrel {

namespace {

// The seconds a clock text ("01:02:05") stands for; none for any other text.
std::optional<qint64> secondsOf(const QString& text) {
  const QStringList parts = text.split(u':');
  if (parts.size() != 3) return std::nullopt;
  qint64 seconds = 0;
  for (const QString& part : parts) {
    bool number = false;
    const int value = part.toInt(&number);
    if (!number || value < 0) return std::nullopt;
    seconds = seconds * 60 + value;
  }
  return seconds;
}

// Running on, as it does every second while a session runs (or a few seconds at once, after a busy moment): nothing
// a screen reader should be told of. Stopped to zero, jumped, or turned back, the clock means something new.
bool runsOn(const QString& from, const QString& to) {
  const std::optional<qint64> before = secondsOf(from);
  const std::optional<qint64> after = secondsOf(to);
  return before && after && *after > *before && *after - *before < 60;
}

}  // namespace

SessionClock::SessionClock(QWidget* parent) : QWidget(parent), m_color(Theme::kText) {
  AccessibleRole::assign(this, QAccessible::StaticText);
  // A screen reader asking what the clock says gets the time of that moment.
  AccessibleRole::setNameSource(this, [this] { return m_text; });
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFont(Theme::monoFont(52, QFont::ExtraBold));
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  setFixedHeight(sizeHint().height());
}

void SessionClock::setText(const QString& text) {
  if (text == m_text) return;
  const bool announce = !runsOn(m_text, text);
  m_text = text;
  if (announce) AccessibleRole::announceName(this);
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
