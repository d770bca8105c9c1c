#include "error_reporting.h"

#include "logger.h"

#include <stdexcept>

namespace vantrel {
namespace {

ErrorReporter* g_reporter = nullptr;

QCoro::Task<> guarded(QCoro::Task<> task, QString tag) {
  QString error;
  try {
    co_await std::move(task);
    co_return;
  } catch (...) {
    error = currentErrorText();
  }
  const QString trace = traceOf();
  log(tag, u"unhandled error in background task: " % error, error, trace);
  co_await reportError(error, trace);
}

}  // namespace

void installErrorReporter(ErrorReporter* reporter) {
  g_reporter = reporter;
}

QCoro::Task<> reportError(QString error, QString trace) {
  if (!g_reporter) co_return;
  try {
    co_await g_reporter->report(std::move(error), std::move(trace));
  } catch (...) {
    // Reporting is never on a user's path: its own failure changes nothing.
  }
}

void startDetached(QCoro::Task<> task, QString tag) {
  // QCoro runs a dropped task to completion.
  auto running = guarded(std::move(task), std::move(tag));
  Q_UNUSED(running);
}

QString currentErrorText() {
  try {
    throw;
  } catch (const std::exception& error) {
    return QString::fromUtf8(error.what());
  } catch (...) {
    return QStringLiteral("unknown error");
  }
}

}  // namespace vantrel
