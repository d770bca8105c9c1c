// Start-up cost of a preferences file nobody should have to read: tens of MB of nested brackets, and
// a file past the size bound. Each is recovered from like a corrupt file; the figure is the time the
// store's init takes and the peak resident memory of the process after all of them.
#include "fixed_app_paths.h"
#include "shell/storage_service.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>

namespace {

QCoro::Task<> measure(const char* name, QByteArray bytes) {
  QTemporaryDir dir;
  QFile file(dir.filePath(QStringLiteral("vantrel_prefs.json")));
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) std::abort();
  file.close();
  bytes = QByteArray();
  vantrel::test::FixedAppPaths paths(dir.path());
  vantrel::StorageService storage(paths);
  QElapsedTimer clock;
  clock.start();
  co_await storage.init();
  std::printf("%-40s init %7.1f ms, store %s\n", name, clock.nsecsElapsed() / 1e6,
              storage.hasStore() ? "recovered" : "missing");
}

QCoro::Task<> run() {
  co_await measure("30 MB of '['", QByteArray(30 * 1024 * 1024, '['));
  co_await measure("30 MB of '{\"a\":' nesting", QByteArray("{\"a\":").repeated(6 * 1024 * 1024));
  co_await measure("40 MB file (past the size bound)", QByteArray(40 * 1024 * 1024, ' ') + "{}");
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("peak resident memory: %.1f MB\n", usage.ru_maxrss / 1024.0);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCoro::waitFor(run());
  return 0;
}
