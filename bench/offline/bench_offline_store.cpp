// The UI thread's share of one write to the offline sessions with 100 sessions kept: the read, the change and the
// encoding of the whole list run before the call returns; the file is written on the store's own thread. Each
// session is an hour on two monitors: six activity windows and twelve screenshots.
#include "figure.h"
#include "fixed_app_paths.h"
#include "shell/storage_service.h"
#include "tracking/offline_session_store.h"
#include "virtual_time.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <vector>

using namespace vantrel;

namespace {

SessionRecord hourOfWork(int n, const QDateTime& start) {
  SessionRecord record;
  record.localId = u"local_" % QString::number(1'765'000'000'000'000LL + n);
  record.projectId = QStringLiteral("3f1d2c4b-8a6e-4b1f-9c2d-7e5a0b3c9d11");
  record.projectName = QStringLiteral("Website Redesign");
  record.startedAt = start;
  record.endedAt = start.addSecs(3600);
  record.elapsedSeconds = 3600;
  record.status = SessionRecord::kPendingSync;
  for (int i = 0; i < 6; ++i) {
    ActivityWindow window;
    window.windowStart = start.addSecs(600 * i);
    window.windowEnd = start.addSecs(600 * (i + 1));
    window.activeApp = QStringLiteral("Code Editor");
    window.keyboardStrokes = 812;
    window.mouseClicks = 64;
    window.mouseMovements = 1403;
    window.activityPercent = 38;
    record.activities << window;
    for (int monitor = 0; monitor < 2; ++monitor) {
      ScreenshotRecord shot;
      shot.filePath = u"/home/someone/Documents/screenshots/screenshot_" %
                      QString::number(start.addSecs(600 * i).toMSecsSinceEpoch()) % u"_mon" % QString::number(monitor) %
                      u".png";
      shot.capturedAt = start.addSecs(600 * i);
      shot.activeApp = QStringLiteral("Code Editor");
      shot.timezone = QStringLiteral("Europe/Berlin");
      shot.monitorIndex = monitor;
      shot.monitorCount = 2;
      record.screenshots << shot;
    }
  }
  return record;
}

double threadCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

double percentile(std::vector<double> values, double share) {
  std::sort(values.begin(), values.end());
  return values[size_t(double(values.size() - 1) * share)];
}

double median(std::vector<double> values) {
  return percentile(std::move(values), 0.5);
}

QCoro::Task<> run(StorageService* storage, test::VirtualTime* time) {
  co_await storage->init();
  OfflineSessionStore store(*storage, *time);
  QList<SessionRecord> records;
  for (int n = 0; n < 100; ++n) records << hourOfWork(n, time->now().addSecs(-3600LL * (100 - n)));
  for (const SessionRecord& record : records) co_await store.upsert(record);
  std::printf("offline_sessions with 100 sessions: %lld KB\n",
              qint64(storage->getString(OfflineSessionStore::kKey)->toUtf8().size() / 1024));

  // A tick of the newest session: one more window, then its screenshots.
  SessionRecord recording = records.last();
  recording.status = SessionRecord::kRecording;
  std::vector<double> upsertMs;
  std::vector<double> upsertCpuMs;
  for (int i = 0; i < 200; ++i) {
    recording.activities.last().keyboardStrokes = i;
    QElapsedTimer clock;
    const double cpuBefore = threadCpuMs();
    clock.start();
    auto write = store.upsert(recording);
    upsertMs.push_back(clock.nsecsElapsed() / 1e6);
    upsertCpuMs.push_back(threadCpuMs() - cpuBefore);
    co_await write;
  }
  std::vector<double> readMs;
  for (int i = 0; i < 200; ++i) {
    QElapsedTimer clock;
    clock.start();
    const bool waiting = store.hasPending();
    readMs.push_back(clock.nsecsElapsed() / 1e6);
    if (!waiting) std::printf("unexpected: nothing pending\n");
  }
  std::printf("upsert, UI thread: mean %.2f ms, first %.2f ms, 99th percentile %.2f ms\n",
              std::accumulate(upsertMs.begin(), upsertMs.end(), 0.0) / double(upsertMs.size()), upsertMs.front(),
              percentile(upsertMs, 0.99));
  std::printf(
      "upsert, UI thread's own CPU time (without time other processes took): median %.2f ms, 99th percentile "
      "%.2f ms, max %.2f ms\n",
      median(upsertCpuMs), percentile(upsertCpuMs, 0.99), *std::max_element(upsertCpuMs.begin(), upsertCpuMs.end()));
  std::printf("pending check, UI thread: median %.2f ms\n", median(readMs));
  bench::report({"prefs write, 100 offline sessions, UI thread", "ms", upsertMs, std::nullopt, 2});
  QCoreApplication::exit(0);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir dir;
  test::FixedAppPaths paths(dir.path());
  StorageService storage(paths);
  test::VirtualTime time;
  auto task = run(&storage, &time);
  return app.exec();
}
