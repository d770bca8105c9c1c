#pragma once

#include "project.h"

#include <QCoroTask>

namespace vantrel {

class ApiClient;

// The user's assigned projects on the service.
class ProjectsApi {
 public:
  explicit ProjectsApi(ApiClient& apiClient) : m_apiClient(apiClient) {}

  // Throws ApiError when the call fails and JsonReadError when the answer cannot be read.
  QCoro::Task<ProjectListEnvelope> list();

 private:
  ApiClient& m_apiClient;
};

}  // namespace vantrel
