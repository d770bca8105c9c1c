#pragma once

#include <QColor>
#include <QVariantAnimation>
#include <QWidget>

class QPainter;

namespace vantrel {

// A small indeterminate progress indicator: a rotating arc. It turns only while it is visible.
class Spinner : public QWidget {
  Q_OBJECT

 public:
  explicit Spinner(int diameter = 20, QWidget* parent = nullptr);

  void setColor(const QColor& color);
  QColor color() const { return m_color; }

  QSize sizeHint() const override { return {m_diameter, m_diameter}; }

  // Draws one frame of the arc centred in `bounds`, so other controls (AppButton) can show the same spinner.
  static void paintFrame(QPainter& painter, const QRectF& bounds, qreal rotationDegrees, const QColor& color);
  // One full turn, in milliseconds; also the rhythm of AppButton's spinner.
  static constexpr int kTurnMs = 900;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  int m_diameter;
  QColor m_color;
  QVariantAnimation m_rotation;
};

}  // namespace vantrel
