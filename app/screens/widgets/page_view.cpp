#include "page_view.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace vantrel {
namespace {

// Past the first or the last page the strip follows the pointer at this fraction, then springs back.
constexpr qreal kEdgeResistance = 0.3;

}  // namespace

PageView::PageView(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("pageView"));
  setAttribute(Qt::WA_TranslucentBackground);
  m_turn.setDuration(kTurnMs);
  m_turn.setEasingCurve(QEasingCurve::OutCubic);
  connect(&m_turn, &QVariantAnimation::valueChanged, this,
          [this](const QVariant& value) { setPosition(value.toReal()); });
}

void PageView::addPage(QWidget* page) {
  page->setParent(this);
  m_pages.push_back(page);
  setPosition(m_position);
  page->show();
}

void PageView::setCurrentIndex(int index, bool animated) {
  if (m_pages.empty()) return;
  index = std::clamp(index, 0, count() - 1);
  changeCurrent(index);
  if (animated && isVisible()) {
    slideTo(index);
  } else {
    m_turn.stop();
    setPosition(index);
  }
}

void PageView::finishTurn() {
  if (!isTurning()) return;
  m_turn.stop();
  setPosition(m_current);
}

void PageView::changeCurrent(int index) {
  if (index == m_current) return;
  m_current = index;
  emit currentChanged(index);
}

void PageView::setPosition(qreal position) {
  m_position = position;
  const int w = width();
  for (int i = 0; i < count(); ++i) {
    // Pages beyond the neighbours are hidden, so nothing out of sight takes input.
    QWidget* page = m_pages[i];
    page->setGeometry(int(std::lround((i - position) * w)), 0, w, height());
    page->setVisible(std::abs(i - position) <= 1.0);
  }
}

void PageView::slideTo(qreal target) {
  m_turn.stop();
  if (std::abs(target - m_position) < 1e-6) {
    setPosition(target);
    return;
  }
  m_turn.setStartValue(m_position);
  m_turn.setEndValue(target);
  m_turn.start();
}

void PageView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  setPosition(m_position);
}

void PageView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || m_pages.empty()) {
    event->ignore();
    return;
  }
  // A press during a slide catches the strip where it is.
  m_turn.stop();
  m_pressed = true;
  m_dragging = false;
  m_pressPoint = event->position();
  m_pressPosition = m_position;
  event->accept();
}

void PageView::mouseMoveEvent(QMouseEvent* event) {
  if (!m_pressed || !(event->buttons() & Qt::LeftButton) || width() <= 0) {
    event->ignore();
    return;
  }
  const QPointF moved = event->position() - m_pressPoint;
  if (!m_dragging) {
    // Only a mostly horizontal movement past the platform's drag distance becomes a drag.
    if (std::abs(moved.x()) < QApplication::startDragDistance() || std::abs(moved.x()) < std::abs(moved.y())) return;
    m_dragging = true;
  }
  qreal position = m_pressPosition - moved.x() / width();
  const qreal last = count() - 1;
  if (position < 0) position *= kEdgeResistance;
  if (position > last) position = last + (position - last) * kEdgeResistance;
  setPosition(position);
  event->accept();
}

void PageView::mouseReleaseEvent(QMouseEvent* event) {
  if (!m_pressed || event->button() != Qt::LeftButton) {
    event->ignore();
    return;
  }
  m_pressed = false;
  if (m_dragging) {
    m_dragging = false;
    settleDrag(m_position - m_pressPosition);
  } else if (std::abs(m_position - m_current) > 1e-6) {
    slideTo(m_current);
  }
  event->accept();
}

void PageView::settleDrag(qreal dragged) {
  int target = m_current;
  // One drag turns one page at most, in the direction it went, once it went far enough.
  if (dragged > kTurnShare) target = m_current + 1;
  if (dragged < -kTurnShare) target = m_current - 1;
  target = std::clamp(target, 0, count() - 1);
  changeCurrent(target);
  slideTo(target);
}

void PageView::wheelEvent(QWheelEvent* event) {
  const QPoint pixels = event->pixelDelta();
  const QPoint angle = event->angleDelta();
  const QPoint delta = pixels.isNull() ? angle : pixels;
  if (std::abs(delta.x()) <= std::abs(delta.y()) || m_pages.empty()) {
    event->ignore();
    return;
  }
  event->accept();
  const quint64 at = event->timestamp();
  const bool newSwipe = !m_hadWheel || event->phase() == Qt::ScrollBegin || at < m_lastWheelAt ||
                        at - m_lastWheelAt > quint64(kSwipeGapMs);
  m_hadWheel = true;
  m_lastWheelAt = at;
  if (newSwipe) {
    m_swipeTravel = 0;
    m_swipeTurned = false;
  }
  // The momentum that follows a swipe on some touchpads must not turn a second page.
  if (m_swipeTurned || event->phase() == Qt::ScrollMomentum) return;
  m_swipeTravel += delta.x();
  if (std::abs(m_swipeTravel) < kSwipeTravel) return;
  m_swipeTurned = true;
  // A positive delta scrolls towards the start, as a horizontal scroll bar reads it.
  setCurrentIndex(m_current + (m_swipeTravel > 0 ? -1 : 1));
}

}  // namespace vantrel
