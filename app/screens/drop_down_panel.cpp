#include "drop_down_panel.h"

#include "screens/widgets/theme.h"

#include <QMouseEvent>

namespace vantrel {

DropDownPanel::DropDownPanel(int radius, QWidget* parent) : QWidget(parent), m_radius(radius) {
  setAttribute(Qt::WA_TranslucentBackground);
}

void DropDownPanel::mousePressEvent(QMouseEvent* event) {
  event->accept();
}

void DropDownPanel::paintEvent(QPaintEvent*) {
  Theme::paintPanel(this, Theme::kSurface, QColor(0xFF, 0xFF, 0xFF, 0x24), m_radius);
}

}  // namespace vantrel
