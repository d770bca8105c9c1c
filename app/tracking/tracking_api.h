#pragma once

namespace vantrel {

class ApiClient;

// The time-log endpoints of the service.
class TrackingApi {
 public:
  explicit TrackingApi(ApiClient& apiClient) : m_apiClient(apiClient) {}

 private:
  ApiClient& m_apiClient;
};

}  // namespace vantrel
