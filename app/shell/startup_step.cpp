#include "startup_step.h"

#include "error_reporting.h"
#include "logger.h"

namespace vantrel {

QCoro::Task<> runStartupStep(QString name, std::function<QCoro::Task<>()> body) {
  QString error;
  try {
    co_await body();
    co_return;
  } catch (...) {
    error = currentErrorText();
  }
  const QString trace = traceOf();
  log(QString(), u"startup step \"" % name % u"\" failed: " % error, error, trace);
  co_await reportError(error, trace);
}

}  // namespace vantrel
