// The preferences file as the app finds it at start: any bytes at all, since another program, a full disk or a
// crash of an older version may have written it. Loading either gives a store or fails with PreferencesLoadError, on
// which the storage service deletes the files and starts afresh; nothing else may come out of it.

#include "fuzz_support.h"
#include "shell/preferences_store.h"

#include <QFile>

#include <cstdlib>
#include <memory>

using namespace vantrel;

namespace {

QString folder() {
  return fuzz::scratchFolder() + QStringLiteral("/prefs");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::startQt();
  QDir().mkpath(folder());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    QFile file(folder() + u'/' + QLatin1String(PreferencesStore::kBaseName) + u".json");
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
    file.write(fuzz::bytesOf(data, size));
  }
  std::unique_ptr<PreferencesStore> store;
  try {
    store = PreferencesStore::load(folder());
  } catch (const PreferencesLoadError&) {
    return 0;
  }
  for (const QString& key : {QStringLiteral("access_token"), QStringLiteral("token_expiry"),
                             QStringLiteral("offline_sessions"), QStringLiteral("monitoring_disclosure_accepted")}) {
    (void)store->getString(key);
    (void)store->getBool(key);
    (void)store->contains(key);
  }
  return 0;
}
