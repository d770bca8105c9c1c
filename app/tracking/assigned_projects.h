#pragma once

#include "core/state_holder.h"
#include "project.h"
#include "project_cache.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace vantrel {

class ConnectivityService;
class ProjectsApi;
class StorageService;

// The projects the user may track and the one chosen for the next start: the service's list when it answers (kept
// in the cache for a start without a network), the cached one otherwise.
class AssignedProjects : public StateHolder {
  Q_OBJECT

 public:
  AssignedProjects(ProjectsApi& api, ConnectivityService& connectivity, StorageService& storage,
                   QObject* parent = nullptr);

  const QList<Project>& projects() const { return m_projects; }
  bool isEmpty() const { return m_projects.isEmpty(); }
  const std::optional<Project>& selected() const { return m_selected; }
  bool isLoading() const { return m_loading; }
  bool isLoaded() const { return m_loaded; }
  const std::optional<QString>& loadError() const { return m_loadError; }

  // Online: the service's list (kept in the cache); on failure or offline: the cached one. Never fails. A selection
  // the service no longer lists goes.
  QCoro::Task<> fetch();
  void select(const Project& project);

  // The projects whose name holds `text`, ignoring case; all of them while the text is blank.
  static QList<Project> matching(const QList<Project>& projects, const QString& text);

 private:
  QCoro::Task<> loadFromService();

  ProjectsApi& m_api;
  ConnectivityService& m_connectivity;
  ProjectCache m_cache;
  QList<Project> m_projects;
  std::optional<Project> m_selected;
  bool m_loading = false;
  bool m_loaded = false;
  std::optional<QString> m_loadError;
};

}  // namespace vantrel
