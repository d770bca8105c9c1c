#include "screen.h"

#include "app_button.h"
#include "focus_chain.h"
#include "navigator.h"
#include "theme.h"

#include <QApplication>
#include <QKeyEvent>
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

void Screen::setMainButton(AppButton* button) {
  m_mainButton = button;
}

void Screen::setFirstStep(QWidget* widget) {
  m_firstStep = widget;
}

bool Screen::focusMainButton() {
  if (!FocusChain::isTabStop(m_mainButton, this) || !m_mainButton->acceptsTaps()) return false;
  m_mainButton->setFocus(Qt::OtherFocusReason);
  return true;
}

void Screen::setEscapeAction(std::function<void()> action) {
  m_escape = std::move(action);
}

bool Screen::hasFocusIn(const QWidget* part) {
  const QWidget* focused = QApplication::focusWidget();
  return focused && (focused == part || part->isAncestorOf(focused));
}

void Screen::rememberFocus() {
  QWidget* focused = QApplication::focusWidget();
  m_focusWhenCovered = isAncestorOf(focused) ? focused : nullptr;
}

void Screen::takeFocus() {
  QWidget* target = FocusChain::isTabStop(m_focusWhenCovered, this) ? m_focusWhenCovered.data() : nullptr;
  m_focusWhenCovered = nullptr;
  if (!target && focusMainButton()) return;
  if (!target && FocusChain::isTabStop(m_firstStep, this)) target = m_firstStep;
  // The tab order within the screen: the order its controls were made in, top to bottom.
  if (!target) target = FocusChain::next(this, this, true);
  (target ? target : this)->setFocus(Qt::OtherFocusReason);
}

void Screen::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (!event->isAutoRepeat() && m_mainButton && m_mainButton->isVisibleTo(this)) m_mainButton->click();
      return;
    case Qt::Key_Escape:
      if (!event->isAutoRepeat() && m_escape) m_escape();
      return;
    default:
      QWidget::keyPressEvent(event);
  }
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
