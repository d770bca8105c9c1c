#include "waiting_dots.h"

#include "theme.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vantrel {
namespace {

constexpr qreal kStagger = 0.18;
constexpr QColor kResting{0xFF, 0xFF, 0xFF, 46};  // white at 18 %

}  // namespace

WaitingDots::Dot WaitingDots::dotAt(int index, qreal t) {
  const qreal shifted = t - kStagger * index;
  const qreal phase = shifted - std::floor(shifted);
  const qreal lift = std::clamp(1.0 - 2.0 * std::abs(phase - 0.5), 0.0, 1.0);
  return {phase < 0.5 ? Theme::kAccent : kResting, 0.6 + 0.4 * lift};
}

WaitingDots::WaitingDots(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TranslucentBackground);
  setFixedSize(sizeHint());
  m_cycle.setStartValue(0.0);
  m_cycle.setEndValue(1.0);
  m_cycle.setDuration(kCycleMs);
  m_cycle.setLoopCount(-1);
  connect(&m_cycle, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
  m_cycle.start();
}

qreal WaitingDots::progress() const {
  return m_cycle.currentValue().toReal();
}

void WaitingDots::setProgress(qreal t) {
  m_cycle.setCurrentTime(int(std::lround(std::clamp(t, 0.0, 1.0) * kCycleMs)) % kCycleMs);
  update();
}

QSize WaitingDots::sizeHint() const {
  return {kDots * (kDiameter + 2 * kGap), kDiameter + 2 * kGap};
}

QPointF WaitingDots::dotCentre(int index) const {
  const qreal slot = kDiameter + 2 * kGap;
  return {slot * index + slot / 2, height() / 2.0};
}

void WaitingDots::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  const qreal t = progress();
  for (int index = 0; index < kDots; ++index) {
    const Dot dot = dotAt(index, t);
    const qreal radius = kDiameter * dot.scale / 2;
    painter.setBrush(dot.color);
    painter.drawEllipse(dotCentre(index), radius, radius);
  }
}

}  // namespace vantrel
