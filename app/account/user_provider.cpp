#include "user_provider.h"

#include "api/api_error.h"
#include "core/logger.h"
#include "core/outcome.h"
#include "user_service.h"

namespace vantrel {
namespace {

const QString kTag = QStringLiteral("UserProvider");

}  // namespace

QCoro::Task<bool> UserProvider::fetchUserProfile() {
  setState(ViewState::Busy);
  auto response = co_await attempt(m_userService.getMe());
  if (response) {
    m_profileResponse = std::move(*response);
    // One notification covers both the new answer and the new state.
    const bool loaded = m_profileResponse->data.has_value();
    m_signInRefused = !loaded;
    setState(loaded ? ViewState::DataFetched : ViewState::NoDataAvailable);
    co_return loaded;
  }
  const auto apiError = response.errorAs<ApiError>();
  m_signInRefused = apiError && apiError->status() == 401;
  log(kTag, u"fetchUserProfile failed: " % response.error(), response.error(), response.trace());
  setError(QStringLiteral("Could not load your profile"));
  co_return false;
}

}  // namespace vantrel
