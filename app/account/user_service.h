#pragma once

namespace vantrel {

class ApiClient;

// Reads the signed-in user's profile from the service.
class UserService {
 public:
  explicit UserService(ApiClient& apiClient) : m_apiClient(apiClient) {}

 private:
  ApiClient& m_apiClient;
};

}  // namespace vantrel
