// Writes the preferences store in an endless loop until it is killed; the crash-safety test kills
// it at random moments. Each value is "n=<count>;" followed by padding, so a torn or mixed file
// shows up as a value that was never written.
#include "fixed_app_paths.h"
#include "storage_service.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <cstdio>

namespace {

QString valueFor(qint64 count) { return u"n=" % QString::number(count) % u';' % QString(20000, u'x'); }

QCoro::Task<> writeForever(vantrel::StorageService* storage) {
  co_await storage->init();
  static const QRegularExpression counter(QStringLiteral("^n=(\\d+);"));
  const auto previous = counter.match(storage->getString("live_session").value_or(QString()));
  qint64 count = previous.hasMatch() ? previous.captured(1).toLongLong() : 0;
  std::printf("ready\n");
  std::fflush(stdout);
  for (;;) {
    ++count;
    auto session = storage->setString("live_session", valueFor(count));
    storage->setBool("monitoring_info_seen", count % 2 == 0);  // interleaved, not awaited
    if (!co_await session) std::abort();
  }
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 2) return 2;
  vantrel::test::FixedAppPaths paths(QString::fromLocal8Bit(argv[1]));
  vantrel::StorageService storage(paths);
  auto loop = writeForever(&storage);
  return app.exec();
}
