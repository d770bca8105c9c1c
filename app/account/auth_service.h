#pragma once

#include "api/api_response.h"
#include "desktop_init_result.h"
#include "desktop_poll_result.h"

#include <QCoroTask>

namespace vantrel {

class ApiClient;

// The two unauthenticated calls of the device sign-in.
class AuthService {
 public:
  explicit AuthService(ApiClient& apiClient) : m_apiClient(apiClient) {}

  QCoro::Task<DataEnvelope<DesktopInitResult>> startDesktopSignIn(QString deviceName);
  QCoro::Task<DataEnvelope<DesktopPollResult>> pollDesktopSignIn(QString deviceCode);

 private:
  ApiClient& m_apiClient;
};

}  // namespace vantrel
