#include "assigned_projects.h"

#include "connectivity_service.h"
#include "core/logger.h"
#include "core/outcome.h"
#include "projects_api.h"

#include <QPointer>

#include <algorithm>

namespace vantrel {
namespace {

// The tracker's lines keep one tag, whichever of its parts writes them: a reader of the log filters by it.
const QString kTag = QStringLiteral("TrackerProvider");
const QString kCouldNotLoadProjects = QStringLiteral("Could not load projects");

}  // namespace

AssignedProjects::AssignedProjects(ProjectsApi& api, ConnectivityService& connectivity, StorageService& storage,
                                   QObject* parent)
    : StateHolder(parent), m_api(api), m_connectivity(connectivity), m_cache(storage) {}

QList<Project> AssignedProjects::matching(const QList<Project>& projects, const QString& text) {
  if (text.trimmed().isEmpty()) return projects;
  // Only a blank text is trimmed: a leading space is part of what the user looks for ("App" vs " App").
  const QString needle = text.toLower();
  QList<Project> matches;
  for (const Project& project : projects) {
    if (project.name.value_or(QString()).toLower().contains(needle)) matches << project;
  }
  return matches;
}

QCoro::Task<> AssignedProjects::fetch() {
  m_loading = true;
  m_loadError.reset();
  notifyChanged();
  const QPointer<AssignedProjects> self(this);
  const bool online = co_await m_connectivity.isOnline();
  if (!self) co_return;
  if (online) {
    const auto loaded = co_await attempt(loadFromService());
    if (!self) co_return;
    if (!loaded) {
      log(kTag, u"fetchProjects failed: " % loaded.error(), loaded.error(), loaded.trace());
      const QList<Project> cached = m_cache.load();
      // An empty cache keeps the list on display as it was: it is still better than nothing.
      if (cached.isEmpty()) {
        m_loadError = kCouldNotLoadProjects;
      } else {
        m_projects = cached;
        m_loadError.reset();
      }
    }
  } else {
    m_projects = m_cache.load();
    m_loadError = m_projects.isEmpty() ? std::optional(kCouldNotLoadProjects) : std::nullopt;
  }
  m_loading = false;
  m_loaded = true;
  notifyChanged();
}

QCoro::Task<> AssignedProjects::loadFromService() {
  const QPointer<AssignedProjects> self(this);
  const ProjectListEnvelope envelope = co_await m_api.list();
  if (!self) co_return;
  m_projects = envelope.data ? envelope.data->projects : QList<Project>();
  m_loadError.reset();
  co_await m_cache.save(m_projects);
  if (!self) co_return;
  if (m_selected) {
    const auto stillAssigned = std::any_of(m_projects.begin(), m_projects.end(),
                                           [this](const Project& project) { return project.id == m_selected->id; });
    if (!stillAssigned) m_selected.reset();
  }
}

void AssignedProjects::select(const Project& project) {
  m_selected = project;
  notifyChanged();
}

}  // namespace vantrel
