#include "picker_scrim.h"

#include "screens/widgets/focus_chain.h"
#include "screens/widgets/theme.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace vantrel {

PickerScrim::PickerScrim(int holeRadius, std::function<void()> onClose, QWidget* parent)
    : QWidget(parent), m_holeRadius(holeRadius), m_onClose(std::move(onClose)) {
  setAttribute(Qt::WA_TranslucentBackground);
}

void PickerScrim::setHole(const QRect& hole) {
  if (hole == m_hole) return;
  m_hole = hole;
  update();
}

bool PickerScrim::focusNextPrevChild(bool next) {
  QWidget* from = QApplication::focusWidget();
  if (!isAncestorOf(from)) return QWidget::focusNextPrevChild(next);
  if (QWidget* widget = FocusChain::next(from, this, next)) {
    widget->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
  }
  return true;
}

void PickerScrim::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) m_onClose();
  event->accept();
}

void PickerScrim::mousePressEvent(QMouseEvent* event) {
  event->accept();
  m_onClose();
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
