#include "step_indicator.h"

#include "accessible_role.h"
#include "theme.h"

#include <QPainter>

namespace vantrel {
namespace {

constexpr QColor kOtherBar{0xFF, 0xFF, 0xFF, 0x33};

QString spokenStep(int step, int steps) {
  return QStringLiteral("Step %1 of %2").arg(step + 1).arg(steps);
}

}  // namespace

StepIndicator::StepIndicator(int steps, QWidget* parent) : QWidget(parent), m_steps(steps) {
  AccessibleRole::assign(this, QAccessible::StaticText);
  setAccessibleName(spokenStep(m_current, m_steps));
  setAttribute(Qt::WA_TranslucentBackground);
  setFixedSize(sizeHint());
}

void StepIndicator::setCurrent(int step) {
  if (step == m_current) return;
  m_current = step;
  setAccessibleName(spokenStep(m_current, m_steps));
  update();
}

QSize StepIndicator::sizeHint() const {
  return {kCurrentBarWidth + (m_steps - 1) * (kBarWidth + kSpacing), kBarHeight};
}

QRectF StepIndicator::barRect(int step) const {
  qreal x = 0;
  for (int i = 0; i < step; ++i) x += (i == m_current ? kCurrentBarWidth : kBarWidth) + kSpacing;
  return {x, 0, qreal(step == m_current ? kCurrentBarWidth : kBarWidth), qreal(kBarHeight)};
}

void StepIndicator::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  for (int step = 0; step < m_steps; ++step) {
    painter.setBrush(step == m_current ? Theme::kAccent : kOtherBar);
    painter.drawRoundedRect(barRect(step), kRadius, kRadius);
  }
}

}  // namespace vantrel
