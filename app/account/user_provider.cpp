#include "user_provider.h"

#include "api_error.h"
#include "error_reporting.h"
#include "logger.h"
#include "user_service.h"

namespace vantrel {
namespace {

const QString kTag = QStringLiteral("UserProvider");

}  // namespace

QCoro::Task<bool> UserProvider::fetchUserProfile() {
  setState(ViewState::Busy);
  QString error;
  try {
    m_profileResponse = co_await m_userService.getMe();
    // One notification covers both the new answer and the new state.
    const bool loaded = m_profileResponse->data.has_value();
    m_signInRefused = !loaded;
    setState(loaded ? ViewState::DataFetched : ViewState::NoDataAvailable);
    co_return loaded;
  } catch (const ApiError& refusal) {
    m_signInRefused = refusal.status() == 401;
    error = refusal.text();
  } catch (...) {
    m_signInRefused = false;
    error = currentErrorText();
  }
  log(kTag, u"fetchUserProfile failed: " % error, error, traceOf());
  setError(QStringLiteral("Could not load your profile"));
  co_return false;
}

}  // namespace vantrel
