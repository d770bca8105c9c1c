#pragma once

#include <QColor>
#include <QVariantAnimation>
#include <QWidget>

#include <optional>

namespace vantrel {

// A thin rounded progress line. With a share it is filled that far; without one it is indeterminate: a short
// segment sweeps across it, and only while the bar is on display, so a hidden bar costs no frames.
class ThinProgressBar : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kHeight = 4;
  // One sweep of the indeterminate segment from edge to edge.
  static constexpr int kSweepMs = 1400;

  explicit ThinProgressBar(QWidget* parent = nullptr);

  // A share from 0 to 1 (kept within that range); none for indeterminate.
  void setFraction(std::optional<double> fraction);
  std::optional<double> fraction() const { return m_fraction; }
  bool isIndeterminate() const { return !m_fraction; }
  // Whether the sweep is running: indeterminate and visible.
  bool isAnimating() const { return m_sweep.state() == QAbstractAnimation::Running; }

  void setColor(const QColor& color);
  QColor color() const { return m_color; }

  QSize sizeHint() const override { return {120, kHeight}; }
  QSize minimumSizeHint() const override { return {0, kHeight}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void updateSweep();

  std::optional<double> m_fraction;
  QColor m_color;
  QVariantAnimation m_sweep;
};

}  // namespace vantrel
