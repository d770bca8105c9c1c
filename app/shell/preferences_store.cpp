#include "preferences_store.h"

#include "core/json_fields.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace vantrel {
namespace {

QString prefixed(const QString& key) {
  return QLatin1String(PreferencesStore::kKeyPrefix) + key;
}

QByteArray encode(const QMap<QString, PreferencesStore::Value>& entries) {
  Json object = Json::object();
  for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
    const std::string key = prefixed(it.key()).toStdString();
    if (const auto* text = std::get_if<QString>(&it.value())) {
      object[key] = text->toStdString();
    } else {
      object[key] = std::get<bool>(it.value());
    }
  }
  const std::string bytes = object.dump(-1, ' ', false, Json::error_handler_t::replace);
  return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

QMap<QString, PreferencesStore::Value> decode(const QByteArray& bytes) {
  Json object;
  try {
    object = JsonFields::parseObject(bytes);
  } catch (const JsonReadError& error) {
    throw PreferencesLoadError(std::string("preferences file is not a JSON object: ") + error.what());
  }
  QMap<QString, PreferencesStore::Value> entries;
  const std::string prefix = PreferencesStore::kKeyPrefix;
  for (const auto& [key, value] : object.items()) {
    // Members without our prefix are not ours; they are dropped on the next write.
    if (key.rfind(prefix, 0) != 0) continue;
    const QString name = QString::fromStdString(key.substr(prefix.size()));
    if (value.is_string()) {
      entries.insert(name, JsonFields::toQString(value.get_ref<const std::string&>()));
    } else if (value.is_boolean()) {
      entries.insert(name, value.get<bool>());
    } else {
      throw PreferencesLoadError("preferences entry \"" + key + "\" is neither text nor a boolean");
    }
  }
  return entries;
}

constexpr auto kOwnerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr auto kOwnerOnlyFolder = kOwnerOnlyFile | QFileDevice::ExeOwner;

// Runs on the writer thread.
bool writeAtomically(const QString& filePath, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(filePath).absolutePath());
  // The save file would write through a link to its target, wherever that is: the link goes, our file takes
  // its place.
  if (QFileInfo(filePath).isSymLink() && !QFile::remove(filePath)) return false;
  QSaveFile file(filePath);
  if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(kOwnerOnlyFile)) return false;
  if (file.write(bytes) != bytes.size()) {
    file.cancelWriting();
    return false;
  }
  // commit() flushes to disk before renaming over the old file.
  return file.commit();
}

}  // namespace

std::unique_ptr<PreferencesStore> PreferencesStore::load(const QString& directory) {
  if (!QDir().mkpath(directory) || !QFile::setPermissions(directory, kOwnerOnlyFolder)) {
    throw PreferencesLoadError("cannot create the preferences folder " + directory.toStdString());
  }
  const QString filePath = QDir(directory).filePath(QLatin1String(kBaseName) + u".json");
  const QFileInfo info(filePath);
  // A link's target is never read: it is not our file, and the store's recovery removes the link.
  if (info.isSymLink()) throw PreferencesLoadError("the preferences file is a symbolic link");
  if (!info.exists()) return std::unique_ptr<PreferencesStore>(new PreferencesStore(filePath, {}));
  if (info.size() > kMaxFileBytes) {
    throw PreferencesLoadError("the preferences file is too large: " + std::to_string(info.size()) + " bytes");
  }
  QFile file(filePath);
  if (!file.open(QIODevice::ReadOnly)) {
    throw PreferencesLoadError("cannot read " + filePath.toStdString() + ": " + file.errorString().toStdString());
  }
  file.setPermissions(kOwnerOnlyFile);
  // The open file's own size, still bounded: a read of the bound itself would reserve 32 MiB on every start.
  const QByteArray bytes = file.read(std::min(file.size(), kMaxFileBytes));
  return std::unique_ptr<PreferencesStore>(new PreferencesStore(filePath, decode(bytes)));
}

PreferencesStore::PreferencesStore(QString filePath, QMap<QString, Value> entries)
    : m_filePath(std::move(filePath)), m_entries(std::move(entries)) {
  m_writer.setMaxThreadCount(1);
  m_writer.setExpiryTimeout(-1);
}

// The pool's destructor waits for queued writes, so nothing written is dropped at exit.
PreferencesStore::~PreferencesStore() = default;

QStringList PreferencesStore::texts() const {
  QStringList texts;
  for (const Value& value : m_entries) {
    if (const auto* text = std::get_if<QString>(&value)) texts.append(*text);
  }
  return texts;
}

std::optional<QString> PreferencesStore::getString(const QString& key) const {
  const auto found = m_entries.constFind(key);
  if (found == m_entries.cend()) return std::nullopt;
  if (const auto* text = std::get_if<QString>(&found.value())) return *text;
  return std::nullopt;
}

std::optional<bool> PreferencesStore::getBool(const QString& key) const {
  const auto found = m_entries.constFind(key);
  if (found == m_entries.cend()) return std::nullopt;
  if (const auto* flag = std::get_if<bool>(&found.value())) return *flag;
  return std::nullopt;
}

QCoro::Task<bool> PreferencesStore::setString(QString key, QString value) {
  m_entries.insert(key, std::move(value));
  return persist();
}

QCoro::Task<bool> PreferencesStore::setBool(QString key, bool value) {
  m_entries.insert(key, value);
  return persist();
}

QCoro::Task<bool> PreferencesStore::remove(QString key) {
  m_entries.remove(key);
  return persist();
}

QCoro::Task<bool> PreferencesStore::write(QList<Change> changes) {
  for (auto& [key, value] : changes) {
    if (value) {
      m_entries.insert(key, std::move(*value));
    } else {
      m_entries.remove(key);
    }
  }
  return persist();
}

QCoro::Task<bool> PreferencesStore::persist() {
  // The snapshot shares the entries' data; the copy costs nothing until the next change.
  auto written = QtConcurrent::run(
      &m_writer, [path = m_filePath, snapshot = m_entries] { return writeAtomically(path, encode(snapshot)); });
  co_return co_await written;
}

}  // namespace vantrel
