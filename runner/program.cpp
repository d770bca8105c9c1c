#include "program.h"

#include "screens/widgets/accessible_role.h"
#include "screens/widgets/theme.h"
#include "shell/build_config.h"

#if defined(Q_OS_WIN)
#include "command_line_arguments.h"

#include <windows.h>
#endif

namespace vantrel {
namespace {

// What the app is started with, after the program's own path. Windows hands the program UTF-16, where an argument
// that is not valid UTF-16 arrives empty rather than with replacement characters standing in for what was meant.
QStringList programArguments() {
#if defined(Q_OS_WIN)
  QStringList arguments;
  for (const std::string& argument : win32::entrypointArguments(GetCommandLineW())) {
    arguments << QString::fromStdString(argument);
  }
  return arguments;
#else
  return QApplication::arguments().mid(1);
#endif
}

}  // namespace

VantrelQApplication::VantrelQApplication(int& argc, char** argv) : QApplication(argc, argv) {
  // The name places the preferences folder; it must be set before anything reads it.
  setApplicationName(QStringLiteral("Vantrel"));
  setOrganizationName(QStringLiteral("Vantrel"));
  setApplicationVersion(QStringLiteral(VANTREL_VERSION "+" VANTREL_BUILD_NUMBER));
  setDesktopFileName(QStringLiteral("com.vantrel.Desktop"));
  // The first frame (the start-up screen's logo and progress) has no text; the fonts come once it is drawn.
  Theme::applyLook(*this);
  AccessibleRole::install();
}

Program::Program(int& argc, char** argv)
    : m_qapp(argc, argv),
      m_app({m_clock, m_timers, m_paths, m_tokenProtector, m_windowControl, m_trayIcon, m_packageInfo, m_deviceInfo,
             m_urlLauncher, m_reachability, m_messenger, m_loginStart, m_systemSleep},
            m_window, programArguments(),
            AppSettings::forRun(programArguments(), QProcessEnvironment::systemEnvironment())) {}

#if !defined(Q_OS_WIN)
QList<RecordingLimit> Program::recordingLimits() const {
  QList<RecordingLimit> limits;
  for (const std::optional<RecordingLimit>& limit :
       {m_screenCaptureChannel.limit(), m_inputActivityChannel.limit(), m_activeAppChannel.limit()}) {
    if (limit) limits.append(*limit);
  }
  return limits;
}
#endif

void Program::showMainWindow() {
  m_app.showMainWindow();
}

}  // namespace vantrel
