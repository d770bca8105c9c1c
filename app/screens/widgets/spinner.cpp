#include "spinner.h"

#include "theme.h"

#include <QPainter>

namespace vantrel {

Spinner::Spinner(int diameter, QWidget* parent) : QWidget(parent), m_diameter(diameter), m_color(Theme::kAccent) {
  setFixedSize(diameter, diameter);
  setAttribute(Qt::WA_TranslucentBackground);
  m_rotation.setStartValue(0.0);
  m_rotation.setEndValue(360.0);
  m_rotation.setDuration(kTurnMs);
  m_rotation.setLoopCount(-1);
  connect(&m_rotation, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

void Spinner::setColor(const QColor& color) {
  m_color = color;
  update();
}

void Spinner::paintFrame(QPainter& painter, const QRectF& bounds, qreal rotationDegrees, const QColor& color) {
  const qreal side = qMin(bounds.width(), bounds.height());
  const qreal stroke = qMax(1.5, side / 9.0);
  QRectF ring(0, 0, side - stroke, side - stroke);
  ring.moveCenter(bounds.center());

  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  QColor track = color;
  track.setAlphaF(color.alphaF() * 0.2);
  painter.setPen(QPen(track, stroke));
  painter.drawEllipse(ring);
  QPen arc(color, stroke);
  arc.setCapStyle(Qt::RoundCap);
  painter.setPen(arc);
  // Qt counts angles anticlockwise in sixteenths of a degree; the arc runs clockwise.
  painter.drawArc(ring, int((90.0 - rotationDegrees) * 16), -100 * 16);
  painter.restore();
}

void Spinner::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paintFrame(painter, QRectF(rect()), m_rotation.currentValue().toReal(), m_color);
}

void Spinner::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  m_rotation.start();
}

void Spinner::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  m_rotation.stop();
}

}  // namespace vantrel
