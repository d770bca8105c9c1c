#include "initials_avatar.h"

#include "screens/widgets/accessible_role.h"
#include "screens/widgets/theme.h"

#include <QPainter>

namespace vantrel {
namespace {

constexpr QColor kFill{0x61, 0x33, 0xD1, 0x40};  // accent at 25 %
constexpr QColor kRing{0xC1, 0xB1, 0xF7, 0x33};  // light accent at 20 %

}  // namespace

InitialsAvatar::InitialsAvatar(int diameter, QWidget* parent) : QWidget(parent) {
  // The card beside it gives the whole name; the initials alone would only be spelled out.
  AccessibleRole::hide(this);
  setAttribute(Qt::WA_TranslucentBackground);
  setFixedSize(diameter, diameter);
  setFont(Theme::font(qRound(diameter * 0.36), QFont::Bold));
}

void InitialsAvatar::setText(const QString& text) {
  if (text == m_text) return;
  m_text = text;
  update();
}

void InitialsAvatar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF circle = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  painter.setPen(QPen(kRing, 1));
  painter.setBrush(kFill);
  painter.drawEllipse(circle);
  painter.setPen(Theme::kLightAccent);
  painter.drawText(rect(), Qt::AlignCenter, m_text);
}

}  // namespace vantrel
