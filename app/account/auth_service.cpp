#include "auth_service.h"

#include "api/api_client.h"

namespace vantrel {
namespace {

Json singleMember(const char* key, const QString& value) {
  Json body = Json::object();
  body[key] = value.toStdString();
  return body;
}

}  // namespace

QCoro::Task<DataEnvelope<DesktopInitResult>> AuthService::startDesktopSignIn(QString deviceName) {
  const QString body = co_await m_apiClient.send(ApiRequest::post(QString::fromLatin1("/api/v1/auth/desktop/init"))
                                                     .json(singleMember("deviceName", deviceName))
                                                     .withoutToken());
  co_return DataEnvelope<DesktopInitResult>::parse(body, &DesktopInitResult::fromJson);
}

QCoro::Task<DataEnvelope<DesktopPollResult>> AuthService::pollDesktopSignIn(QString deviceCode) {
  const QString body = co_await m_apiClient.send(ApiRequest::post(QString::fromLatin1("/api/v1/auth/desktop/poll"))
                                                     .json(singleMember("deviceCode", deviceCode))
                                                     .withoutToken());
  co_return DataEnvelope<DesktopPollResult>::parse(body, &DesktopPollResult::fromJson);
}

}  // namespace vantrel
