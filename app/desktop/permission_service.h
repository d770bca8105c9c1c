#pragma once

#include "app_permission.h"

#include <QCoroTask>
#include <QMap>

namespace vantrel {

class StorageService;

// There is no operating-system consent for these capabilities here: a consent is a flag in the
// preferences, written once when the user grants it and never taken back.
class PermissionService {
 public:
  explicit PermissionService(StorageService& storage) : m_storage(storage) {}

  static QString flagKey(AppPermission permission);

  AppPermissionStatus check(AppPermission permission) const;
  QCoro::Task<QMap<AppPermission, AppPermissionStatus>> checkAll() const;
  QCoro::Task<AppPermissionStatus> request(AppPermission permission);

 private:
  StorageService& m_storage;
};

}  // namespace vantrel
