#include "send_failure.h"

#include "api/api_error.h"
#include "api/http_client_error.h"
#include "api/proxy_trouble.h"
#include "core/outcome.h"

namespace vantrel {

bool SendFailure::worthRetrying(const StepFailure& failure) {
  if (const auto refused = failure.errorAs<ApiError>()) {
    const int status = refused->status();
    return status < 400 || status >= 500 || status == 401 || status == 408 || status == 429;
  }
  return failure.errorAs<HttpClientError>().has_value();
}

QString SendFailure::holdup(const StepFailure& failure) {
  const auto refused = failure.errorAs<ApiError>();
  const bool unanswered = failure.errorAs<HttpClientError>() || (refused && refused->unanswered());
  return ProxyTrouble::of(failure).value_or(unanswered
                                                ? QStringLiteral("Vantrel can't be reached")
                                                : QStringLiteral("Vantrel answered with an error, trying again"));
}

}  // namespace vantrel
