#pragma once

#include "project.h"

#include <QCoroTask>
#include <QList>

namespace vantrel {

class StorageService;

// The last project list the service gave, kept so that the picker works without a network.
class ProjectCache {
 public:
  static inline const QString kKey = QStringLiteral("cached_projects");

  explicit ProjectCache(StorageService& storage) : m_storage(storage) {}

  // Replaces the kept list (an empty one too); completes when the store has written it.
  QCoro::Task<> save(QList<Project> projects);
  // The kept list; empty when there is none or it cannot be read (logged).
  QList<Project> load() const;

 private:
  StorageService& m_storage;
};

}  // namespace vantrel
