#pragma once

#include "api/api_response.h"
#include "user_profile.h"

#include <QCoroTask>

namespace vantrel {

class ApiClient;

// Reads the signed-in user's profile from the service. One instance serves the profile screens and the tracking
// controller, which takes its screenshot policy from the same document.
class UserService {
 public:
  explicit UserService(ApiClient& apiClient) : m_apiClient(apiClient) {}

  // The users/me answer, sent with the bearer token. Throws ApiError (or another exception) when the call fails and
  // JsonReadError when the body is not an envelope holding a readable profile.
  QCoro::Task<DataEnvelope<UserProfile>> getMe();

 private:
  ApiClient& m_apiClient;
};

}  // namespace vantrel
