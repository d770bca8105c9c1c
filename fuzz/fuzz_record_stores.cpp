// The stores of records, read from the preferences file as the app finds it after a restart: the offline sessions,
// the cached projects and the live session. Each holds the fuzzed text; none may fail its reader, and the offline
// store's decoded copy must give what a fresh read gives.

#include "fuzz_support.h"
#include "shell/app_paths.h"
#include "shell/preferences_store.h"
#include "shell/storage_service.h"
#include "tracking/offline_session_store.h"
#include "tracking/project_cache.h"
#include "tracking/session_storage.h"

#include <QFile>

#include <cstdlib>

using namespace vantrel;

namespace {

class ScratchPaths final : public AppPaths {
 public:
  std::optional<QString> applicationSupportDirectory() const override { return fuzz::scratchFolder() + "/support"; }
  std::optional<QString> documentsDirectory() const override { return fuzz::scratchFolder() + "/documents"; }
};

void writePreferences(const QString& value) {
  Json file = Json::object();
  const std::string text = value.toStdString();
  for (const QString& key : {OfflineSessionStore::kKey, ProjectCache::kKey, SessionStorage::kKey}) {
    file[QString(QLatin1String(PreferencesStore::kKeyPrefix) + key).toStdString()] = text;
  }
  QFile out(*ScratchPaths().applicationSupportDirectory() + u'/' + QLatin1String(PreferencesStore::kBaseName) +
            u".json");
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
  out.write(QByteArray::fromStdString(file.dump()));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::startQt();
  QDir().mkpath(*ScratchPaths().applicationSupportDirectory());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  writePreferences(QString::fromUtf8(fuzz::bytesOf(data, size)));
  const ScratchPaths paths;
  const fuzz::FixedClock clock;
  StorageService storage(paths);
  QCoro::Task<> loading = storage.init();
  // The file is ours and well formed: the store loads it at once, without waiting.
  if (!loading.isReady() || !storage.hasStore()) std::abort();

  OfflineSessionStore sessions(storage, clock);
  const QList<SessionRecord> first = sessions.loadAll();
  if (sessions.loadAll() != first) std::abort();
  (void)sessions.pending();
  (void)sessions.hasPending();
  (void)sessions.unuploadedFiles();

  (void)ProjectCache(storage).load();
  (void)SessionStorage(storage, clock).load();
  return 0;
}
