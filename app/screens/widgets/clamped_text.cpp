#include "clamped_text.h"

#include "screens/widgets/accessible_role.h"
#include "theme.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

namespace vantrel {

ClampedText::ClampedText(const QString& text, int maxLines, QWidget* parent)
    : QWidget(parent), m_maxLines(qMax(1, maxLines)), m_color(Theme::kText) {
  AccessibleRole::assign(this, QAccessible::StaticText);
  setAttribute(Qt::WA_TranslucentBackground);
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  setText(text);
}

void ClampedText::setText(const QString& text) {
  QString flat = text;
  flat.replace(u'\n', u' ');
  if (flat == m_text) return;
  m_text = flat;
  setAccessibleName(flat);
  updateGeometry();
  update();
}

void ClampedText::setColor(const QColor& color) {
  if (color == m_color) return;
  m_color = color;
  update();
}

QStringList ClampedText::linesFor(int width) const {
  QStringList lines;
  if (m_text.isEmpty() || width <= 0) return lines;
  QTextLayout layout(m_text, font());
  QTextOption option(Qt::AlignLeft);
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(width);
    if (lines.size() == m_maxLines - 1) {
      // The last line allowed takes the whole rest of the text, cut to fit.
      const QString rest = m_text.mid(line.textStart());
      lines << QFontMetrics(font()).elidedText(rest.trimmed(), Qt::ElideRight, width);
      break;
    }
    lines << m_text.mid(line.textStart(), line.textLength()).trimmed();
  }
  layout.endLayout();
  return lines;
}

int ClampedText::heightForWidth(int width) const {
  const int lines = qMax(1, int(linesFor(width).size()));
  return lines * QFontMetrics(font()).lineSpacing();
}

QSize ClampedText::sizeHint() const {
  const QFontMetrics metrics(font());
  return {metrics.horizontalAdvance(m_text) + 1, metrics.lineSpacing()};
}

QSize ClampedText::minimumSizeHint() const {
  return {0, QFontMetrics(font()).lineSpacing()};
}

void ClampedText::paintEvent(QPaintEvent*) {
  const QStringList lines = linesFor(width());
  if (lines.isEmpty()) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.setPen(m_color);
  const QFontMetrics metrics(font());
  const int block = int(lines.size()) * metrics.lineSpacing();
  // Centred vertically when the layout gave more room than the lines need.
  int y = qMax(0, (height() - block) / 2);
  for (const QString& line : lines) {
    painter.drawText(QRect(0, y, width(), metrics.lineSpacing()), Qt::AlignLeft | Qt::AlignVCenter, line);
    y += metrics.lineSpacing();
  }
}

void ClampedText::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::FontChange) {
    updateGeometry();
    update();
  }
}

}  // namespace vantrel
