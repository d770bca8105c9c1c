#include "main_window_setup.h"

#include "window_control.h"

namespace vantrel {

QCoro::Task<> MainWindowSetup::run() {
  m_window.initialize();
  prepare();
  onReadyToShow();
  co_return;
}

void MainWindowSetup::prepare() {
  m_window.setTitleBarVisible();
  if (m_window.isFullScreen()) m_window.leaveFullScreen();
  if (m_window.isMaximized()) m_window.unmaximize();
  if (m_window.isMinimized()) m_window.restore();
  m_window.setSize(kSize);
  m_window.center();
  m_window.setMinimumSize(kSize);
  m_window.setMaximumSize(kSize);
  m_window.setTransparentBackground();
  m_window.setSkipTaskbar(false);
}

void MainWindowSetup::onReadyToShow() {
  m_window.setResizable(false);
  m_window.setMaximizable(false);
  if (m_start == Start::Hidden) return;
  m_window.show();
  m_window.focus();
}

}  // namespace vantrel
