#include "core/error_reporting.h"
#include "program.h"

#include "shell/service_origin.h"
#include "x_connection.h"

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

}  // namespace

int main(int argc, char** argv) {
  vantrel::XConnection::allowThreads();
  std::unique_ptr<vantrel::Program> program;
  g_qtMessages = qInstallMessageHandler(windowCannotBeMade);
  try {
    program = std::make_unique<vantrel::Program>(argc, argv);
  } catch (const vantrel::ServiceOriginError& refused) {
    std::fprintf(stderr, "vantrel_desktop: %s\n", refused.what());
    return 2;
  }
  qInstallMessageHandler(g_qtMessages);
  vantrel::startDetached(program->start(), QStringLiteral("main"));
  return program->exec();
}
