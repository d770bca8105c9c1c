#include "proxy_trouble.h"

#include "api_error.h"
#include "core/outcome.h"
#include "http_client_error.h"

namespace vantrel {

std::optional<QString> ProxyTrouble::of(const StepFailure& failure) {
  std::optional<ApiError::Unanswered> unanswered;
  if (const auto error = failure.errorAs<ApiError>()) {
    unanswered = error->unanswered();
  } else if (const auto error = failure.errorAs<HttpClientError>()) {
    unanswered = error->unanswered();
  }
  if (!unanswered || !unanswered->proxy) return std::nullopt;
  return u"The proxy " % *unanswered->proxy %
         (unanswered->proxyWantsLogin ? u" needs a sign-in" : u" can't be reached");
}

}  // namespace vantrel
