#include "power_broadcast_sleep.h"

#include <QCoreApplication>
#include <QWidget>

#include <windows.h>

namespace vantrel {

PowerBroadcastSleep::PowerBroadcastSleep(QWidget& window) : m_window(window) {
  // Windows sends the message to windows that exist: a widget has one only once its native handle is made.
  m_window.winId();
  QCoreApplication::instance()->installNativeEventFilter(this);
}

PowerBroadcastSleep::~PowerBroadcastSleep() {
  QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool PowerBroadcastSleep::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
  if (eventType != "windows_generic_MSG") return false;
  const auto* msg = static_cast<const MSG*>(message);
  // Every top-level window hears it, Qt's hidden ones too: the main window's copy alone counts.
  if (msg->message != WM_POWERBROADCAST || msg->hwnd != reinterpret_cast<HWND>(m_window.internalWinId())) {
    return false;
  }
  if (msg->wParam == PBT_APMSUSPEND) emit aboutToSleep();
  if (msg->wParam == PBT_APMRESUMEAUTOMATIC) emit woke();
  // Windows' own handling goes on.
  return false;
}

}  // namespace vantrel
