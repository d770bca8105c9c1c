#include "picker_scrim.h"

#include "screens/widgets/theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace vantrel {

PickerScrim::PickerScrim(int holeRadius, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), m_holeRadius(holeRadius), m_onTap(std::move(onTap)) {
  setAttribute(Qt::WA_TranslucentBackground);
}

void PickerScrim::setHole(const QRect& hole) {
  if (hole == m_hole) return;
  m_hole = hole;
  update();
}

void PickerScrim::mousePressEvent(QMouseEvent* event) {
  event->accept();
  m_onTap();
}

void PickerScrim::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath dimmed;
  dimmed.addRect(QRectF(rect()));
  QPainterPath hole;
  hole.addRoundedRect(QRectF(m_hole), m_holeRadius, m_holeRadius);
  QColor shade = Theme::kBackground;
  shade.setAlphaF(0.6);
  painter.fillPath(dimmed.subtracted(hole), shade);
}

}  // namespace vantrel
