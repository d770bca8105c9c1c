#pragma once

#include <QVariantAnimation>
#include <QWidget>

#include <vector>

namespace vantrel {

// Pages side by side, one on display, that turn with a slide: by a call (a "Next" button), by dragging with the
// mouse or a touchpad held down, or by a horizontal swipe on a touchpad (wheel events). The current index
// changes the moment a turn is decided; the picture then slides there.
class PageView : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kTurnMs = 320;
  // A drag further than this share of the width turns the page; a shorter one springs back.
  static constexpr qreal kTurnShare = 0.2;
  // Horizontal wheel travel, in eighths of a degree (a notch is 120) or pixels, that turns a page.
  static constexpr int kSwipeTravel = 100;
  // Wheel events closer together than this belong to one swipe, which turns at most one page.
  static constexpr int kSwipeGapMs = 300;

  explicit PageView(QWidget* parent = nullptr);

  // Takes ownership. Pages keep their order.
  void addPage(QWidget* page);
  int count() const { return int(m_pages.size()); }
  QWidget* page(int index) const { return m_pages.at(index); }

  int currentIndex() const { return m_current; }
  // Turns to the page (clamped), sliding unless told not to.
  void setCurrentIndex(int index, bool animated = true);

  bool isTurning() const { return m_turn.state() == QAbstractAnimation::Running; }
  // Jumps a running slide to its end.
  void finishTurn();
  // Where the strip of pages stands, in pages: 1.5 is half way between the second and the third.
  qreal position() const { return m_position; }

 signals:
  void currentChanged(int index);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  void setPosition(qreal position);
  void slideTo(qreal target);
  void settleDrag(qreal dragged);
  void changeCurrent(int index);

  std::vector<QWidget*> m_pages;
  int m_current = 0;
  qreal m_position = 0;
  QVariantAnimation m_turn;

  // A press that may become a drag: where it began and where the strip stood then.
  bool m_pressed = false;
  bool m_dragging = false;
  QPointF m_pressPoint;
  qreal m_pressPosition = 0;

  // The touchpad swipe in progress.
  qreal m_swipeTravel = 0;
  bool m_swipeTurned = false;
  quint64 m_lastWheelAt = 0;
  bool m_hadWheel = false;
};

}  // namespace vantrel
