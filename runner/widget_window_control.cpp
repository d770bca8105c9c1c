#include "widget_window_control.h"

#include <QGuiApplication>
#include <QScreen>

#include <stdexcept>

namespace vantrel {

void WidgetWindowControl::initialize() {
  if (!m_window) throw std::runtime_error("window control: there is no main window");
}

void WidgetWindowControl::setFlag(Qt::WindowType flag, bool on) {
  if (m_window->windowFlags().testFlag(flag) == on) return;
  // Changing flags re-creates a native window and hides it; keep it as visible as it was.
  const bool visible = m_window->isVisible();
  m_window->setWindowFlag(flag, on);
  if (visible) m_window->show();
}

void WidgetWindowControl::setTitleBarVisible() {
  setFlag(Qt::FramelessWindowHint, false);
  setFlag(Qt::WindowTitleHint, true);
  setFlag(Qt::WindowSystemMenuHint, true);
  setFlag(Qt::WindowCloseButtonHint, true);
  setFlag(Qt::WindowMinimizeButtonHint, true);
}

void WidgetWindowControl::leaveFullScreen() {
  m_window->setWindowState(m_window->windowState() & ~Qt::WindowFullScreen);
}

void WidgetWindowControl::unmaximize() {
  m_window->setWindowState(m_window->windowState() & ~Qt::WindowMaximized);
}

void WidgetWindowControl::restore() {
  m_window->setWindowState(m_window->windowState() & ~Qt::WindowMinimized);
}

// The window grows downward from where it stands (the home screen is taller than the screens before it). Where that
// would take its bottom past the screen's usable area, behind a taskbar or off a laptop's short screen, it moves up
// as far as needed, never above the area's top: a title bar out of reach cannot be moved back.
void WidgetWindowControl::setSize(QSize size) {
  const QRect frameBefore = m_window->frameGeometry();
  const QSize margins = frameBefore.size() - m_window->geometry().size();
  m_window->resize(size);
  QScreen* screen = m_window->screen() ? m_window->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect available = screen->availableGeometry();
  QRect frame(frameBefore.topLeft(), size + margins);
  if (frame.bottom() <= available.bottom()) return;
  frame.moveBottom(available.bottom());
  if (frame.top() < available.top()) frame.moveTop(available.top());
  m_window->move(frame.topLeft());
}

void WidgetWindowControl::center() {
  QScreen* screen = m_window->screen() ? m_window->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  QRect frame = m_window->frameGeometry();
  frame.moveCenter(screen->availableGeometry().center());
  m_window->move(frame.topLeft());
}

void WidgetWindowControl::setTransparentBackground() {
  // Translucency can only be chosen before the native window exists.
  if (!m_window->testAttribute(Qt::WA_WState_Created)) m_window->setAttribute(Qt::WA_TranslucentBackground);
}

void WidgetWindowControl::setSkipTaskbar(bool skip) {
  setFlag(Qt::Tool, skip);
}

void WidgetWindowControl::setResizable(bool resizable) {
  if (resizable) {
    m_window->setMinimumSize(0, 0);
    m_window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  } else {
    m_window->setFixedSize(m_window->size());
  }
}

void WidgetWindowControl::setMaximizable(bool maximizable) {
  setFlag(Qt::WindowMaximizeButtonHint, maximizable);
}

void WidgetWindowControl::show() {
  if (m_window->isMinimized()) restore();
  m_window->show();
  m_window->raise();
  m_window->activateWindow();
}

void WidgetWindowControl::destroy() {
  m_window->close();
}

void WidgetWindowControl::focus() {
  m_window->activateWindow();
  m_window->setFocus(Qt::ActiveWindowFocusReason);
}

}  // namespace vantrel
