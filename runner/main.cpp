#include "core/error_reporting.h"
#include "program.h"
#include "single_instance.h"

#include "shell/app_paths.h"
#include "shell/service_origin.h"

#if defined(Q_OS_WIN)
#include "console_attach.h"
#else
#include "proxy_script_engine.h"
#include "x_connection.h"
#endif

#include <QCoreApplication>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

QtMessageHandler g_qtMessages = nullptr;

// Without a display to make the window on, Qt ends the process from inside its own start-up. The program's answer
// is the same as for any window it cannot make: Qt's reason, one line of ours and exit code 1.
void windowCannotBeMade(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type != QtFatalMsg) {
    if (g_qtMessages) return g_qtMessages(type, context, message);
    std::fprintf(stderr, "%s\n", qPrintable(message));
    return;
  }
  std::fprintf(stderr, "%s\nFailed to create view controller.\n", qPrintable(message));
  std::fflush(stderr);
  std::_Exit(1);
}

// Long enough for a first start that is still making its window to begin answering.
constexpr int kHolderAnswerMs = 5000;

// A later start only asks the running one to show its window, without a window or an X connection of its own.
int askHolderToShow(int& argc, char** argv, const QString& dataFolder) {
  const QCoreApplication core(argc, argv);
  if (vantrel::SingleInstance::askHolderToShow(dataFolder, QDeadlineTimer(kHolderAnswerMs))) return 0;
  std::fprintf(stderr,
               "vantrel_desktop: Vantrel is already running with %s but does not answer; end it and start again\n",
               qPrintable(dataFolder));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
#if defined(Q_OS_WIN)
  vantrel::win32::ConsoleAttach::attach();
#else
  vantrel::XConnection::allowThreads();
#endif
  // The names place the data folder, which is claimed before the application object exists.
  QCoreApplication::setOrganizationName(QStringLiteral("Vantrel"));
  QCoreApplication::setApplicationName(QStringLiteral("Vantrel"));
  const QString dataFolder = vantrel::StandardAppPaths().applicationSupportDirectory().value_or(QString());
  // Outlives the program, whose last preferences writes finish as it is destroyed.
  vantrel::SingleInstance instance(dataFolder);
  const auto claim = dataFolder.isEmpty() ? vantrel::SingleInstance::Claim::Failed : instance.claim();
  if (claim == vantrel::SingleInstance::Claim::Held) return askHolderToShow(argc, argv, dataFolder);
  // Without its folder the app keeps no preferences at all, so there are no writes for a second process to lose.
  if (claim == vantrel::SingleInstance::Claim::Failed) {
    std::fprintf(stderr, "vantrel_desktop: cannot lock the data folder %s; a second start will not be noticed\n",
                 qPrintable(dataFolder));
  }

  std::unique_ptr<vantrel::Program> program;
  g_qtMessages = qInstallMessageHandler(windowCannotBeMade);
  try {
    program = std::make_unique<vantrel::Program>(argc, argv);
  } catch (const vantrel::ServiceOriginError& refused) {
    std::fprintf(stderr, "vantrel_desktop: %s\n", refused.what());
    return 2;
  }
  qInstallMessageHandler(g_qtMessages);
  if (claim == vantrel::SingleInstance::Claim::Won) {
    if (instance.listen()) {
      QObject::connect(&instance, &vantrel::SingleInstance::showRequested, [&program] { program->showMainWindow(); });
    } else {
      std::fprintf(stderr, "vantrel_desktop: later starts cannot reach this one: %s\n",
                   qPrintable(instance.errorString()));
    }
  }
  vantrel::startDetached(program->start(), QStringLiteral("main"));
  const int code = program->exec();
#if !defined(Q_OS_WIN)
  vantrel::ProxyScriptEngine::keepLoadedToTheEnd();
#endif
  return code;
}
