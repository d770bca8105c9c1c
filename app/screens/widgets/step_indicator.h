#pragma once

#include <QWidget>

namespace vantrel {

// A row of short bars, one per step; the current step's bar is longer and in the accent colour. A screen reader
// reads it as "Step 2 of 3".
class StepIndicator : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kBarHeight = 4;
  static constexpr int kBarWidth = 12;
  static constexpr int kCurrentBarWidth = 24;
  static constexpr int kSpacing = 6;
  static constexpr int kRadius = 2;

  explicit StepIndicator(int steps, QWidget* parent = nullptr);

  int steps() const { return m_steps; }
  int current() const { return m_current; }
  void setCurrent(int step);

  // Where bar `step` is drawn.
  QRectF barRect(int step) const;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int m_steps;
  int m_current = 0;
};

}  // namespace vantrel
