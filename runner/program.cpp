#include "program.h"

#include "asset_paths.h"
#include "screens/widgets/theme.h"
#include "shell/build_config.h"

#include <QIcon>

namespace vantrel {

VantrelQApplication::VantrelQApplication(int& argc, char** argv) : QApplication(argc, argv) {
  // The name places the preferences folder; it must be set before anything reads it.
  setApplicationName(QStringLiteral("Vantrel"));
  setOrganizationName(QStringLiteral("Vantrel"));
  setApplicationVersion(QStringLiteral(VANTREL_VERSION "+" VANTREL_BUILD_NUMBER));
  setDesktopFileName(QStringLiteral("com.vantrel.Desktop"));
  setWindowIcon(QIcon(AssetPaths::logo()));
  Theme::apply(*this);
}

Program::Program(int& argc, char** argv)
    : m_qapp(argc, argv),
      m_app({m_clock, m_timers, m_paths, m_windowControl, m_trayIcon, m_packageInfo, m_deviceInfo, m_urlLauncher,
             m_reachability, m_messenger},
            m_window, QApplication::arguments().mid(1),
            AppSettings::forRun(QApplication::arguments().mid(1), QProcessEnvironment::systemEnvironment())) {}

void Program::showMainWindow() {
  // Until the start-up sequence has shaped and shown the window, showing it would put it up at the wrong size; that
  // sequence brings it forward anyway.
  if (!m_window.isVisible()) return;
  m_app.services().tray().showMainWindow();
}

}  // namespace vantrel
