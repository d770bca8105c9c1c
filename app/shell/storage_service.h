#pragma once

#include "preferences_store.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace vantrel {

class AppPaths;

// The single key-value store of the app's small persistent state (tokens, sessions, flags).
//
// When the preferences file cannot be loaded it moves the store's files aside (never deletes them: they may hold
// work not yet sent) and tries once more with none; when that fails too the app runs on without a store: every read
// gives none and every write false.
class StorageService {
 public:
  explicit StorageService(const AppPaths& paths);
  ~StorageService();

  // Loads the store with its recovery. Never fails.
  QCoro::Task<> init();

  bool hasStore() const { return m_store != nullptr; }

  std::optional<QString> getString(const QString& key) const;
  std::optional<bool> getBool(const QString& key) const;
  bool containsKey(const QString& key) const;
  // Every text value, whatever its key.
  QStringList texts() const;

  // Each returns true when the file holding the change was written.
  QCoro::Task<bool> setString(QString key, QString value);
  QCoro::Task<bool> setBool(QString key, bool value);
  QCoro::Task<bool> remove(QString key);
  // Values that belong together (a session's tokens) change in one write: a kill leaves all or none.
  QCoro::Task<bool> write(QList<PreferencesStore::Change> changes);

 private:
  std::unique_ptr<PreferencesStore> loadStore() const;
  // Holds the loaded store; the error text when it cannot be loaded.
  std::optional<QString> tryLoad();
  // Renames the store's own files (regular files named like the store's) to "<name>.unreadable", "-2", ...
  void moveStoreFilesAside() const;

  const AppPaths& m_paths;
  std::unique_ptr<PreferencesStore> m_store;
};

}  // namespace vantrel
