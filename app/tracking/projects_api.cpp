#include "projects_api.h"

#include "api/api_client.h"

namespace vantrel {

QCoro::Task<ProjectListEnvelope> ProjectsApi::list() {
  const QString body = co_await m_apiClient.send(ApiRequest::get(QStringLiteral("/api/v1/me/projects")));
  co_return ProjectListEnvelope::parse(body, &ProjectList::fromJson);
}

}  // namespace vantrel
