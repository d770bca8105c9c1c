#pragma once

namespace vantrel {

class ApiClient;

// The user's assigned projects on the service.
class ProjectsApi {
 public:
  explicit ProjectsApi(ApiClient& apiClient) : m_apiClient(apiClient) {}

 private:
  ApiClient& m_apiClient;
};

}  // namespace vantrel
