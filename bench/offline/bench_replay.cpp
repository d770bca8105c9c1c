// A replay of 100 screenshots kept in two offline sessions to the local service over loopback, three times: the wall
// time from the first request to the last record removed. The files are full-HD PNGs of the size a real desktop
// gives.
#include "await_task.h"
#include "dev_service.h"
#include "figure.h"
#include "process_usage.h"
#include "screen_fixture.h"
#include "tracking/offline_session_store.h"
#include "tracking/sync_manager.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

#include <cstdio>
#include <optional>

using namespace vantrel;
using namespace vantrel::test;

namespace {

// A screen's worth of shapes and text: compresses as a desktop does, not as a flat colour.
QImage desktopLike() {
  QImage image(1920, 1080, QImage::Format_RGB32);
  image.fill(QColor(0x1a, 0x1a, 0x27));
  QPainter painter(&image);
  QRandomGenerator random(7);
  for (int i = 0; i < 400; ++i) {
    painter.fillRect(random.bounded(1900), random.bounded(1060), random.bounded(300), random.bounded(40),
                     QColor::fromRgb(random.generate()));
    painter.setPen(QColor::fromRgb(random.generate()));
    painter.drawText(random.bounded(1800), random.bounded(1080), QStringLiteral("const auto answer = compute(42);"));
  }
  return image;
}

// One replay to a service of its own, so that no run meets what an earlier one sent: seconds from the first request
// to the last record removed, or none when something was left.
std::optional<double> replayOnce(const QImage& model) {
  DevService service;
  if (!service.isRunning()) {
    std::printf("the local service did not start: %s\n", qPrintable(service.errorString()));
    return std::nullopt;
  }
  ScreenFixture fixture({.origin = service.origin(), .store = true});
  fixture.signIn(service.issueAccessToken());
  const QDir folder(fixture.folder.filePath(QStringLiteral("Documents/screenshots")));
  QDir().mkpath(folder.path());
  const QString modelFile = fixture.folder.filePath(QStringLiteral("desktop.png"));
  model.save(modelFile, "PNG", 1);
  OfflineSessionStore store(fixture.storage, fixture.time);
  qint64 bytes = 0;
  for (int session = 0; session < 2; ++session) {
    SessionRecord record;
    record.localId = u"local_" % QString::number(1'765'000'000'000'000LL + session);
    record.projectId = QStringLiteral("3f1d2c4b-8a6e-4b1f-9c2d-7e5a0b3c9d11");
    record.startedAt = fixture.time.now().addSecs(-36000);
    record.endedAt = fixture.time.now();
    record.status = SessionRecord::kPendingSync;
    for (int i = 0; i < 50; ++i) {
      ScreenshotRecord shot;
      shot.filePath =
          folder.filePath(u"screenshot_" % QString::number(1'765'000'000'000LL + session * 100 + i) % u"_mon0.png");
      QFile::copy(modelFile, shot.filePath);
      bytes += QFileInfo(shot.filePath).size();
      shot.capturedAt = record.startedAt.addSecs(600 * i);
      shot.timezone = QStringLiteral("Europe/Berlin");
      record.screenshots << shot;
      ActivityWindow window;
      window.windowStart = shot.capturedAt;
      window.windowEnd = shot.capturedAt.addSecs(600);
      record.activities << window;
    }
    awaitTask(store.upsert(record));
  }
  QElapsedTimer clock;
  clock.start();
  awaitTask(fixture.context.sync.syncAll(), "the replay", std::chrono::minutes(2));
  const double seconds = clock.nsecsElapsed() / 1e9;
  const bool everythingSent = store.loadAll().isEmpty();
  std::printf("replayed 100 screenshots (%.1f MB) in 2 sessions: %.2f s; %s left\n", bytes / 1e6, seconds,
              everythingSent ? "nothing" : "records");
  if (!everythingSent) return std::nullopt;
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  // The screens' graph needs a GUI application, never a display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const QImage model = desktopLike();
  bench::Figure replay{"replay of 100 screenshots", "s"};
  replay.goalBelow = 5;
  for (int run = 0; run < 3; ++run) {
    const std::optional<double> seconds = replayOnce(model);
    if (!seconds) return 1;
    replay.runs.push_back(*seconds);
  }
  std::printf("peak RSS of the whole bench: %ld KB\n", bench::peakRssKbOfThisProcess());
  bench::report(replay);
  return 0;
}
