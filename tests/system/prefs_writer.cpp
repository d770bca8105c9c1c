// Writes the preferences store in an endless loop until it is killed; the crash-safety test kills
// it at random moments. Each value is "n=<count>;" followed by padding, so a torn or mixed file
// shows up as a value that was never written.
//
// With "session" after the folder it signs in, refreshes and logs out over and over instead, so a
// kill can fall between any two of the token writes.
#include "account/secret_box_token_protector.h"
#include "account/user_local_storage.h"
#include "fixed_app_paths.h"
#include "shell/storage_service.h"
#include "virtual_time.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <cstdio>

namespace {

QString valueFor(qint64 count) {
  return u"n=" % QString::number(count) % u';' % QString(20000, u'x');
}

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

QCoro::Task<> signInAndOutForever(vantrel::StorageService* storage, vantrel::UserLocalStorage* tokens) {
  co_await storage->init();
  std::printf("ready\n");
  std::fflush(stdout);
  for (qint64 count = 1;; ++count) {
    co_await tokens->saveSignIn(u"access-" % QString::number(count));
    co_await tokens->saveAuthSession(u"refreshed-" % QString::number(count));
    co_await tokens->saveRefreshToken(u"refresh-" % QString::number(count));
    co_await tokens->clearAuthSession();
  }
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 2 && argc != 3) return 2;
  vantrel::test::FixedAppPaths paths(QString::fromLocal8Bit(argv[1]));
  vantrel::StorageService storage(paths);
  vantrel::SecretBoxTokenProtector protector(paths);
  vantrel::test::VirtualTime time;
  vantrel::UserLocalStorage tokens(storage, protector, time);
  auto loop = argc == 3 ? signInAndOutForever(&storage, &tokens) : writeForever(&storage);
  return app.exec();
}
