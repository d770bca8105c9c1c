// UI-thread time of one write to a 200 KB preferences store: the part of setString that runs before
// the call returns (the encoding and the disk work happen on the writer thread), and, for scale, the
// time until the bytes are on disk.
#include "fixed_app_paths.h"
#include "shell/storage_service.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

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

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

QCoro::Task<> run(vantrel::StorageService* storage) {
  co_await storage->init();
  co_await storage->setString("offline_sessions", sessionsOfSize(200 * 1024));

  std::vector<double> uiThreadUs;
  std::vector<double> onDiskMs;
  for (int i = 0; i < 200; ++i) {
    const QString value = QStringLiteral(R"({"timeLogId":"t-1","elapsedSeconds":%1})").arg(i);
    QElapsedTimer clock;
    clock.start();
    auto write = storage->setString("live_session", value);
    uiThreadUs.push_back(clock.nsecsElapsed() / 1e3);
    co_await write;
    onDiskMs.push_back(clock.nsecsElapsed() / 1e6);
  }
  std::vector<double> bigUs;
  const QString big = sessionsOfSize(200 * 1024);
  for (int i = 0; i < 50; ++i) {
    QElapsedTimer clock;
    clock.start();
    auto write = storage->setString("offline_sessions", big);
    bigUs.push_back(clock.nsecsElapsed() / 1e3);
    co_await write;
  }
  std::printf("store of 200 KB, small value written:   UI thread median %.1f us, max %.1f us; on disk median %.2f ms\n",
              median(uiThreadUs), *std::max_element(uiThreadUs.begin(), uiThreadUs.end()), median(onDiskMs));
  std::printf("store of 200 KB, 200 KB value written:  UI thread median %.1f us, max %.1f us\n", median(bigUs),
              *std::max_element(bigUs.begin(), bigUs.end()));
  QCoreApplication::exit(0);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir dir;
  vantrel::test::FixedAppPaths paths(dir.path());
  vantrel::StorageService storage(paths);
  auto task = run(&storage);
  return app.exec();
}
