#include "title_bar_follower.h"

#include "title_bar_theme.h"

#include <QCoreApplication>
#include <QWidget>

#include <windows.h>

namespace vantrel {

TitleBarFollower::TitleBarFollower(QWidget& window) : m_window(window) {
  // Applied to the native window before it is first shown, so it never flashes light in dark mode.
  win32::TitleBarTheme::apply(reinterpret_cast<HWND>(m_window.winId()));
  QCoreApplication::instance()->installNativeEventFilter(this);
  m_window.installEventFilter(this);
}

TitleBarFollower::~TitleBarFollower() {
  QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool TitleBarFollower::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
  if (eventType != "windows_generic_MSG") return false;
  const auto* msg = static_cast<const MSG*>(message);
  const auto window = reinterpret_cast<HWND>(m_window.internalWinId());
  if (msg->hwnd == window && win32::TitleBarTheme::isThemeChange(msg->message, msg->lParam)) {
    win32::TitleBarTheme::apply(window);
  }
  // Qt sees the change too (palette, fonts).
  return false;
}

bool TitleBarFollower::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &m_window && event->type() == QEvent::WinIdChange && m_window.internalWinId()) {
    win32::TitleBarTheme::apply(reinterpret_cast<HWND>(m_window.internalWinId()));
  }
  return false;
}

}  // namespace vantrel
