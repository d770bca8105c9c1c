#pragma once

#include <QColor>
#include <QVariantAnimation>
#include <QWidget>

namespace vantrel {

// Three dots that light up in turn while something is awaited elsewhere (the browser sign-in). One cycle
// runs a value t from 0 to 1 in 1.1 s, over and over for as long as the widget lives.
class WaitingDots : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kCycleMs = 1100;
  static constexpr int kDots = 3;
  static constexpr int kDiameter = 8;
  static constexpr int kGap = 4;  // on either side of each dot

  // How dot `index` (0 is the leftmost) looks at cycle position t.
  struct Dot {
    QColor color;
    qreal scale;
  };
  static Dot dotAt(int index, qreal t);

  explicit WaitingDots(QWidget* parent = nullptr);

  qreal progress() const;
  // Moves the cycle to t (0..1), so a frame can be looked at without waiting for it.
  void setProgress(qreal t);
  bool isRunning() const { return m_cycle.state() == QAbstractAnimation::Running; }

  QSize sizeHint() const override;
  // The centre of dot `index` in this widget.
  QPointF dotCentre(int index) const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QVariantAnimation m_cycle;
};

}  // namespace vantrel
