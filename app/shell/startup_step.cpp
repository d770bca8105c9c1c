#include "startup_step.h"

#include "core/outcome.h"

namespace vantrel {

QCoro::Task<> runStartupStep(QString name, std::function<QCoro::Task<>()> body) {
  const auto ran = co_await attempt(body());
  if (ran) co_return;
  log(QString(), u"startup step \"" % name % u"\" failed: " % ran.error(), ran.error(), ran.trace());
  co_await reportError(ran.error(), ran.trace());
}

}  // namespace vantrel
