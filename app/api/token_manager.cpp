#include "token_manager.h"

#include "core/clock.h"
#include "core/logger.h"
#include "core/masking.h"
#include "core/outcome.h"
#include "token_store.h"

using namespace std::chrono_literals;

namespace vantrel {
namespace {

// The refresh gets the same patience as every other request, so a hung refresh cannot hold the
// requests queued behind it for ever.
constexpr auto kRefreshTimeout = 10s;

}  // namespace

TokenManager::TokenManager(QString origin, TokenStore& store, const Clock& clock, HttpTransport& transport)
    : m_origin(std::move(origin)), m_store(store), m_clock(clock), m_client(transport) {}

QCoro::Task<QString> TokenManager::getValidAccessToken() {
  const QString token = m_store.getAccessToken();
  if (token.isEmpty()) {
    log(QString(), QStringLiteral("No access token found"));
    co_return QString();
  }
  const auto expiry = m_store.getTokenExpiry();
  if (!expiry || m_clock.now() <= *expiry) co_return token;

  log(QString(), QStringLiteral("Token expired, attempting refresh"));
  const auto refreshed = co_await attempt(refreshAccessToken());
  if (refreshed) co_return m_store.getAccessToken();
  log(QString(), u"Error refreshing token: " % refreshed.error());
  co_return QString();
}

QCoro::Task<> TokenManager::refreshAccessToken() {
  const QString refreshToken = m_store.getRefreshToken();
  log(QString(), u"CURRENT REFRESH TOKEN ::::::: " % Masking::secret(refreshToken));
  if (refreshToken.isEmpty()) throw TokenRefreshError("No refresh token available");

  const auto received = co_await attempt(requestNewTokens(refreshToken));
  if (received) co_return;
  log(QString(), u"Failed to refresh token: " % received.error() % u" ::::::::::" % received.trace());
  throw TokenRefreshError("Token refresh failed");
}

QCoro::Task<> TokenManager::requestNewTokens(QString refreshToken) {
  ApiRequest request = ApiRequest::get(QStringLiteral("/api/v1/auth/tokens/refresh"));
  request.url = QUrl(m_origin + request.path);
  request.setHeader(QStringLiteral("Authorization"), u"Bearer " % refreshToken);
  const HttpResponse response = co_await m_client.send(request, kRefreshTimeout);
  if (!response.isSuccess()) {
    throw HttpClientError(HttpClientError::Kind::BadResponse,
                          u"The refresh returned the status " % QString::number(response.status), request, response);
  }
  const Json body = JsonFields::parse(response.body.value_or(QByteArray()));
  const Json masked = Masking::members(body, {"accessToken", "refreshToken"});
  log(QString(), u":::::::: TOKEN REFRESH RESPONSE " % JsonFields::textForm(masked));

  const Json* data = body.is_object() ? JsonFields::optionalObject(body, "data") : nullptr;
  const auto accessToken = data ? JsonFields::optionalString(*data, "accessToken") : std::nullopt;
  const auto newRefreshToken = data ? JsonFields::optionalString(*data, "refreshToken") : std::nullopt;
  if (!accessToken || !newRefreshToken)
    throw JsonReadError("the refresh answer lacks data.accessToken or data.refreshToken");

  log(QString(), u"NEW REFRESH TOKEN GOTTEN :::: " % Masking::secret(*newRefreshToken));
  co_await m_store.saveAuthSession(*accessToken);
  co_await m_store.saveRefreshToken(*newRefreshToken);
  log(QString(), QStringLiteral("Token refreshed successfully"));
}

}  // namespace vantrel
