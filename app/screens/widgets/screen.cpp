#include "screen.h"

#include "navigator.h"
#include "theme.h"

#include <QPaintEvent>
#include <QPainter>

namespace vantrel {

Screen::Screen(Navigator& navigator) : QWidget(&navigator), m_navigator(navigator) {
  // Created hidden: the navigator shows it when it enters the stack.
  hide();
}

AppContext& Screen::context() const {
  return m_navigator.context();
}

bool Screen::isCurrent() const {
  return m_navigator.top() == this;
}

void Screen::showMessage(const QString& text) {
  m_navigator.showMessage(text);
}

bool Screen::event(QEvent* event) {
  const bool handled = QWidget::event(event);
  if (event->type() == QEvent::Paint && !m_firstFrameQueued) {
    m_firstFrameQueued = true;
    // Queued so that the hook runs after the whole frame, children included, has been painted.
    QMetaObject::invokeMethod(this, &Screen::deliverFirstFrame, Qt::QueuedConnection);
  }
  return handled;
}

void Screen::deliverFirstFrame() {
  m_firstFrameDelivered = true;
  onFirstFrame();
  emit firstFramePainted();
}

void Screen::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.fillRect(event->rect(), Theme::kBackground);
}

}  // namespace vantrel
