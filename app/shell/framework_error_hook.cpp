#include "framework_error_hook.h"

#include "core/error_reporting.h"
#include "core/masking.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <cstdio>

namespace vantrel {
namespace {

QtMessageHandler g_previous = nullptr;
bool g_installed = false;
thread_local bool t_reporting = false;

void handleMessage(QtMsgType type, const QMessageLogContext& context, const QString& original) {
  const QString message = Masking::addressLogins(original);
  // A report that itself logs must not report again.
  if ((type == QtCriticalMsg || type == QtFatalMsg) && !t_reporting) {
    t_reporting = true;
    const QString origin = QStringLiteral("    at %1 (%2:%3)")
                               .arg(QString::fromUtf8(context.function ? context.function : "?"),
                                    QString::fromUtf8(context.file ? context.file : "?"))
                               .arg(context.line);
    // Reporting runs on the UI thread, whichever thread the message came from.
    if (auto* app = QCoreApplication::instance()) {
      QMetaObject::invokeMethod(app, [message, origin] { startDetached(reportError(message, origin), QString()); });
    }
    t_reporting = false;
  }
  if (g_previous) {
    g_previous(type, context, message);
  } else {
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
  }
}

}  // namespace

void FrameworkErrorHook::install() {
  if (g_installed) return;
  g_installed = true;
  g_previous = qInstallMessageHandler(handleMessage);
}

}  // namespace vantrel
