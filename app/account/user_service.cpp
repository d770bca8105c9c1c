#include "user_service.h"

#include "api/api_client.h"

namespace vantrel {

QCoro::Task<DataEnvelope<UserProfile>> UserService::getMe() {
  const QString body = co_await m_apiClient.send(ApiRequest::get(QString::fromLatin1("/api/v1/users/me")));
  co_return DataEnvelope<UserProfile>::parse(body, &UserProfile::fromJson);
}

}  // namespace vantrel
