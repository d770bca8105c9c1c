#include "storage_service.h"

#include "app_paths.h"
#include "core/error_reporting.h"
#include "core/logger.h"
#include "preferences_store.h"

#include <QDir>
#include <QFileInfo>

namespace vantrel {
namespace {

const QString kTag = QStringLiteral("StorageService");

class NoSupportDirectory : public std::runtime_error {
 public:
  NoSupportDirectory() : std::runtime_error("Unable to get application support directory") {}
};

QCoro::Task<bool> noStore() {
  co_return false;
}

}  // namespace

StorageService::StorageService(const AppPaths& paths) : m_paths(paths) {}

StorageService::~StorageService() = default;

std::unique_ptr<PreferencesStore> StorageService::loadStore() const {
  const auto directory = m_paths.applicationSupportDirectory();
  if (!directory) throw NoSupportDirectory();
  return PreferencesStore::load(*directory);
}

std::optional<QString> StorageService::tryLoad() {
  try {
    m_store = loadStore();
    return std::nullopt;
  } catch (const std::exception& error) {
    return QString::fromUtf8(error.what());
  }
}

QCoro::Task<> StorageService::init() {
  const auto firstError = tryLoad();
  if (!firstError) co_return;
  const QString firstTrace = traceOf();
  log(kTag, u"preferences store failed to load; moving its files aside and trying again: " % *firstError, *firstError,
      firstTrace);
  co_await reportError(*firstError, firstTrace);

  moveStoreFilesAside();

  const auto secondError = tryLoad();
  if (!secondError) co_return;
  const QString secondTrace = traceOf();
  log(kTag, u"preferences store is beyond repair; running without saved state: " % *secondError, *secondError,
      secondTrace);
  co_await reportError(*secondError, secondTrace);
}

void StorageService::moveStoreFilesAside() const {
  try {
    const auto directory = m_paths.applicationSupportDirectory();
    if (!directory) throw NoSupportDirectory();
    const QDir folder(*directory);
    if (!folder.exists()) return;

    const QString baseName = QLatin1String(PreferencesStore::kBaseName);
    // A link standing where our file belongs goes, whatever it points at (removing a link never touches its
    // target); every other link is not ours and stays.
    const QString filePath = folder.filePath(baseName + u".json");
    if (QFileInfo(filePath).isSymLink() && QFile::remove(filePath)) {
      log(kTag, u"removed symbolic link at prefs path: " % filePath);
    }
    const auto entries = folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
      if (entry.isSymLink() || !entry.isFile()) continue;
      const QString name = entry.fileName();
      if (!name.startsWith(baseName) || !name.endsWith(u".json")) continue;
      // Kept beside it under a name the store never reads: what it held (work not yet sent, say) may still be
      // saved by hand.
      const QString from = entry.absoluteFilePath();
      int attempt = 1;
      QString aside = from % u".unreadable";
      while (QFileInfo::exists(aside) || QFileInfo(aside).isSymLink())
        aside = from % u".unreadable-" % QString::number(++attempt);
      if (QFile::rename(from, aside)) log(kTag, u"moved corrupt prefs file aside: " % from % u" to " % aside);
    }
  } catch (const std::exception& error) {
    log(kTag, u"could not move corrupt prefs store aside: " % QString::fromUtf8(error.what()));
  }
}

std::optional<QString> StorageService::getString(const QString& key) const {
  return m_store ? m_store->getString(key) : std::nullopt;
}

QStringList StorageService::texts() const {
  return m_store ? m_store->texts() : QStringList();
}

std::optional<bool> StorageService::getBool(const QString& key) const {
  return m_store ? m_store->getBool(key) : std::nullopt;
}

bool StorageService::containsKey(const QString& key) const {
  return m_store && m_store->contains(key);
}

QCoro::Task<bool> StorageService::setString(QString key, QString value) {
  return m_store ? m_store->setString(std::move(key), std::move(value)) : noStore();
}

QCoro::Task<bool> StorageService::setBool(QString key, bool value) {
  return m_store ? m_store->setBool(std::move(key), value) : noStore();
}

QCoro::Task<bool> StorageService::remove(QString key) {
  return m_store ? m_store->remove(std::move(key)) : noStore();
}

QCoro::Task<bool> StorageService::write(QList<PreferencesStore::Change> changes) {
  return m_store ? m_store->write(std::move(changes)) : noStore();
}

}  // namespace vantrel
