#include "thin_progress_bar.h"

#include "theme.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace vantrel {
namespace {

constexpr QColor kTrack{0xFF, 0xFF, 0xFF, 0x1A};
// The sweeping segment's length, as a share of the bar.
constexpr double kSegment = 0.3;

}  // namespace

ThinProgressBar::ThinProgressBar(QWidget* parent) : QWidget(parent), m_color(Theme::kAccent) {
  setAttribute(Qt::WA_TranslucentBackground);
  setFixedHeight(kHeight);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  m_sweep.setStartValue(0.0);
  m_sweep.setEndValue(1.0);
  m_sweep.setDuration(kSweepMs);
  m_sweep.setEasingCurve(QEasingCurve::InOutSine);
  m_sweep.setLoopCount(-1);
  connect(&m_sweep, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

void ThinProgressBar::setFraction(std::optional<double> fraction) {
  // NaN fails both comparisons of qBound and would paint nothing sensible: it reads as no progress yet.
  if (fraction) fraction = std::isnan(*fraction) ? 0.0 : qBound(0.0, *fraction, 1.0);
  if (fraction == m_fraction) return;
  m_fraction = fraction;
  updateSweep();
  update();
}

void ThinProgressBar::setColor(const QColor& color) {
  if (color == m_color) return;
  m_color = color;
  update();
}

void ThinProgressBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF track(rect());
  const qreal radius = track.height() / 2.0;
  QPainterPath shape;
  shape.addRoundedRect(track, radius, radius);
  painter.fillPath(shape, kTrack);

  QRectF filled = track;
  if (m_fraction) {
    filled.setWidth(track.width() * *m_fraction);
  } else {
    // The segment enters from the left edge and leaves past the right one.
    const qreal length = track.width() * kSegment;
    const qreal progress = m_sweep.currentValue().toReal();
    filled = QRectF(track.left() - length + progress * (track.width() + length), track.top(), length, track.height());
  }
  if (filled.width() <= 0) return;
  QPainterPath bar;
  bar.addRoundedRect(filled, radius, radius);
  painter.setClipPath(shape);
  painter.fillPath(bar, m_color);
}

void ThinProgressBar::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  updateSweep();
}

void ThinProgressBar::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  // Also when the window is minimised: the bar stays "visible" then, but nobody sees it move.
  m_sweep.stop();
}

void ThinProgressBar::updateSweep() {
  const bool sweep = isIndeterminate() && isVisible();
  if (sweep && m_sweep.state() != QAbstractAnimation::Running) m_sweep.start();
  if (!sweep) m_sweep.stop();
}

}  // namespace vantrel
