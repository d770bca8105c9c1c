// A replay of 100 screenshots kept in two offline sessions to the local service over loopback: the wall time from
// the first request to the last record removed, and the process's peak resident memory. The files are full-HD
// PNGs of the size a real desktop gives.
#include "await_task.h"
#include "dev_service.h"
#include "screen_fixture.h"
#include "tracking/offline_session_store.h"
#include "tracking/sync_manager.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

#include <sys/resource.h>

#include <cstdio>

using namespace vantrel;
using namespace vantrel::test;

namespace {

long peakRssKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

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

}  // namespace

int main(int argc, char** argv) {
  // The screens' graph needs a GUI application, never a display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  DevService service;
  if (!service.isRunning()) {
    std::printf("the local service did not start: %s\n", qPrintable(service.errorString()));
    return 1;
  }
  ScreenFixture fixture({.origin = service.origin(), .store = true});
  fixture.signIn(service.issueAccessToken());
  const QDir folder(fixture.folder.filePath(QStringLiteral("Documents/screenshots")));
  QDir().mkpath(folder.path());

  const QString model = fixture.folder.filePath(QStringLiteral("desktop.png"));
  desktopLike().save(model, "PNG", 1);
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
      QFile::copy(model, shot.filePath);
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
  const long rssBefore = peakRssKb();

  QElapsedTimer clock;
  clock.start();
  awaitTask(fixture.context.sync.syncAll(), "the replay", std::chrono::minutes(2));
  const double seconds = clock.nsecsElapsed() / 1e9;
  std::printf("replayed 100 screenshots (%.1f MB) in 2 sessions: %.2f s (target < 5 s); %s left\n", bytes / 1e6,
              seconds, store.loadAll().isEmpty() ? "nothing" : "records");
  std::printf("peak RSS: %ld KB before the replay, %ld KB after\n", rssBefore, peakRssKb());
  return 0;
}
