// The cost of one preferences write, in a small store and in a store of 200 KB: the UI thread's part of setString
// (the encoding and the disk work happen on the writer thread), and the time until the bytes are on disk beside its
// floor, QSaveFile writing the same file's bytes in one go on the calling thread.
#include "figure.h"
#include "fixed_app_paths.h"
#include "shell/preferences_store.h"
#include "shell/storage_service.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kWrites = 200;

QString sessionsOfSize(int bytes) {
  QString json = QStringLiteral("[");
  for (int i = 0; json.size() < bytes; ++i) {
    json += QStringLiteral(R"({"localId":"local_%1","projectId":"p-42","status":"pendingSync","activities":[)"
                           R"({"windowStart":"2026-12-16T09:00:00.000Z","keyboardStrokes":120,"mouseClicks":14}]},)")
                .arg(i);
  }
  json.back() = u']';
  return json;
}

double saveFileMs(const QString& path, const QByteArray& bytes) {
  QElapsedTimer clock;
  clock.start();
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) std::abort();
  return clock.nsecsElapsed() / 1e6;
}

// kWrites small values written one after another into the store as it stands.
QCoro::Task<> measureWrites(vantrel::StorageService* storage, QString folder, std::string storeName) {
  bench::Figure uiThread{"prefs write, " + storeName + ", UI thread", "ms"};
  uiThread.goalBelow = 2;
  bench::Figure onDisk{"prefs write, " + storeName + ", until on disk", "ms", {}, bench::Floor{"QSaveFile alone"}};
  const QString storeFile = QDir(folder).filePath(QLatin1String(vantrel::PreferencesStore::kBaseName) + u".json");
  const QString floorFile = QDir(folder).filePath(QStringLiteral("floor"));
  for (int i = 0; i < kWrites; ++i) {
    const QString value = QStringLiteral(R"({"timeLogId":"t-1","elapsedSeconds":%1})").arg(i);
    QElapsedTimer clock;
    clock.start();
    auto write = storage->setString("live_session", value);
    uiThread.runs.push_back(clock.nsecsElapsed() / 1e6);
    co_await write;
    onDisk.runs.push_back(clock.nsecsElapsed() / 1e6);
    QFile written(storeFile);
    if (!written.open(QIODevice::ReadOnly)) std::abort();
    onDisk.floor->runs.push_back(saveFileMs(floorFile, written.readAll()));
  }
  bench::report(uiThread);
  bench::report(onDisk);
}

QCoro::Task<> run(vantrel::StorageService* storage, QString folder) {
  co_await storage->init();
  co_await storage->setString("access_token", QString(900, u'a'));
  co_await measureWrites(storage, folder, "small store");
  co_await storage->setString("offline_sessions", sessionsOfSize(200 * 1024));
  co_await measureWrites(storage, folder, "200 KB store");
  QCoreApplication::exit(0);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir dir;
  vantrel::test::FixedAppPaths paths(dir.path());
  vantrel::StorageService storage(paths);
  auto task = run(&storage, dir.path());
  return app.exec();
}
