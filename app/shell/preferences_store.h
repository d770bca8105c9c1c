#pragma once

#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QString>
#include <QThreadPool>

#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <variant>

namespace vantrel {

// The preferences file could not be loaded.
class PreferencesLoadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The user's preferences: one JSON object file, held in memory after loading.
//
// Reads are served from memory. A write changes memory at once, so a read right after it sees the
// new value, then rewrites the whole file on a single worker thread: writes reach the disk in the
// order they were made, each through a temporary file that is flushed to disk and renamed over
// the old one, so a process killed at any instant leaves the previous or the new file intact.
class PreferencesStore {
 public:
  static constexpr auto kBaseName = "vantrel_prefs";
  static constexpr auto kKeyPrefix = "vantrel.";

  using Value = std::variant<QString, bool>;
  // One entry of a write: a new value, or none to remove the key.
  using Change = std::pair<QString, std::optional<Value>>;

  // Far above what the app stores; a larger file is not ours to read and is refused before it is read.
  static constexpr qint64 kMaxFileBytes = 32 * 1024 * 1024;

  // Loads `<directory>/vantrel_prefs.json`, creating the directory when it is missing. A missing
  // file is an empty store. The folder is kept readable by the user only (0700) and the file too
  // (0600): it holds the sealed tokens and the work records. Throws PreferencesLoadError when the
  // file cannot be read or parsed, is too large or nested too deep, is a symbolic link, or the
  // directory cannot be created.
  static std::unique_ptr<PreferencesStore> load(const QString& directory);

  ~PreferencesStore();

  std::optional<QString> getString(const QString& key) const;
  std::optional<bool> getBool(const QString& key) const;
  bool contains(const QString& key) const { return m_entries.contains(key); }
  // Every text value, whatever its key.
  QStringList texts() const;

  // Each returns true once the file holding this change is on disk.
  QCoro::Task<bool> setString(QString key, QString value);
  QCoro::Task<bool> setBool(QString key, bool value);
  QCoro::Task<bool> remove(QString key);
  // All changes in one file write: a kill leaves all of them or none.
  QCoro::Task<bool> write(QList<Change> changes);

 private:
  explicit PreferencesStore(QString filePath, QMap<QString, Value> entries);
  QCoro::Task<bool> persist();

  QString m_filePath;
  QMap<QString, Value> m_entries;
  // One thread: queued writes run one after the other, in order.
  QThreadPool m_writer;
};

}  // namespace vantrel
