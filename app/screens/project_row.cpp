#include "project_row.h"

#include "screens/widgets/accessible_role.h"
#include "screens/widgets/clamped_text.h"
#include "screens/widgets/focus_ring.h"
#include "screens/widgets/icons.h"
#include "screens/widgets/theme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

namespace vantrel {
namespace {

constexpr int kRowRadius = 8;
constexpr QColor kSelectedRow{0xFF, 0xFF, 0xFF, 0x12};
constexpr QColor kHoveredRow{0xFF, 0xFF, 0xFF, 0x0A};

}  // namespace

ProjectRow::ProjectRow(const QString& name, bool selected, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), m_selected(selected), m_onTap(std::move(onTap)) {
  setObjectName(QStringLiteral("projectRow"));
  AccessibleRole::assign(this, QAccessible::ListItem);
  AccessibleRole::setSelected(this, selected);
  AccessibleRole::setPress(this, m_onTap);
  setAccessibleName(name);
  setAttribute(Qt::WA_TranslucentBackground);
  setAttribute(Qt::WA_Hover);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::TabFocus);
  FocusRing::watch();
  auto* text = new ClampedText(name, 2, this);
  text->setObjectName(QStringLiteral("projectRowName"));
  text->setFont(Theme::font(14, selected ? QFont::DemiBold : QFont::Normal));
  text->setColor(Theme::kText);
  // The item says its name and whether it is the chosen one; its text and its check mark only show them.
  AccessibleRole::hide(text);
  auto* check = new QLabel(Icons::glyph(Icon::Check), this);
  AccessibleRole::hide(check);
  check->setObjectName(QStringLiteral("projectRowCheck"));
  check->setFont(Icons::font(18));
  check->setFixedSize(18, 18);
  check->setAlignment(Qt::AlignCenter);
  Theme::setTextColor(check, Theme::kStatusGreen);
  // Its room stays when it is hidden, so a name wraps the same in every row.
  QSizePolicy policy = check->sizePolicy();
  policy.setRetainSizeWhenHidden(true);
  check->setSizePolicy(policy);
  check->setVisible(selected);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(12, 10, 10, 10);
  row->setSpacing(10);
  row->addWidget(text, 1);
  row->addWidget(check, 0, Qt::AlignVCenter);
}

void ProjectRow::paintEvent(QPaintEvent*) {
  const bool hovered = underMouse();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  if (m_selected || hovered) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_selected ? kSelectedRow : kHoveredRow);
    painter.drawRoundedRect(QRectF(rect()), kRowRadius, kRowRadius);
  }
  if (FocusRing::shows(this)) FocusRing::paint(painter, rect(), kRowRadius);
}

void ProjectRow::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
      if (!event->isAutoRepeat()) m_onTap();
      return;
    case Qt::Key_Down:
      focusNextChild();
      return;
    case Qt::Key_Up:
      focusPreviousChild();
      return;
    default:
      QWidget::keyPressEvent(event);
  }
}

void ProjectRow::mousePressEvent(QMouseEvent* event) {
  event->accept();
}

void ProjectRow::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) m_onTap();
}

}  // namespace vantrel
