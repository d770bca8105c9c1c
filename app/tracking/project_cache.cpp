#include "project_cache.h"

#include "core/logger.h"
#include "shell/storage_service.h"

namespace vantrel {
namespace {

const QString kTag = QStringLiteral("ProjectCache");

}  // namespace

QCoro::Task<> ProjectCache::save(QList<Project> projects) {
  const QString text = QString::fromStdString(projectsToJson(projects).dump());
  co_await m_storage.setString(kKey, text);
}

QList<Project> ProjectCache::load() const {
  const auto stored = m_storage.getString(kKey);
  if (!stored || stored->isEmpty()) return {};
  try {
    return projectsFromJson(JsonFields::parse(stored->toUtf8()));
  } catch (const JsonReadError& error) {
    // The reader's errors name keys and types only; the stored text itself stays out of the log.
    log(kTag, u"cached projects decode failed: " % QString::fromUtf8(error.what()));
  } catch (const std::exception&) {
    // Any other error's text may quote the value it choked on.
    log(kTag, QStringLiteral("cached projects decode failed: unreadable value"));
  }
  return {};
}

}  // namespace vantrel
