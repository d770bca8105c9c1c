#include "shared_dev_service.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <memory>

namespace vantrel::test {
namespace {

// How much of the service's error output a failure quotes: enough for a crash report's last lines.
constexpr qint64 kErrorTail = 4096;

struct Shared {
  DevService::Options options;
  // Outside the data directory, which some suites compare before and after a test.
  QTemporaryDir errorDir;
  QString errorFile;
  qint64 errorsShown = 0;
  std::unique_ptr<DevService> service;
};

std::unique_ptr<Shared>& shared() {
  static std::unique_ptr<Shared> instance;
  return instance;
}

bool sameOptions(const DevService::Options& a, const DevService::Options& b) {
  return a.autoApprove == b.autoApprove && a.tokenLifetimeSeconds == b.tokenLifetimeSeconds &&
         a.requestTimeoutSeconds == b.requestTimeoutSeconds && a.port == b.port && a.dataDir == b.dataDir;
}

// The service's error output goes to a file rather than straight to ours, so that a failure can quote its end; this
// passes on what is new, so that nothing it says is lost.
void passOnNewErrors(Shared& state) {
  QFile file(state.errorFile);
  if (!file.open(QIODevice::ReadOnly) || file.size() <= state.errorsShown) return;
  file.seek(state.errorsShown);
  const QByteArray text = file.readAll();
  state.errorsShown += text.size();
  std::fwrite(text.constData(), 1, size_t(text.size()), stderr);
  std::fflush(stderr);
}

QByteArray errorTail(const Shared& state) {
  QFile file(state.errorFile);
  if (!file.open(QIODevice::ReadOnly)) return {};
  if (file.size() > kErrorTail) file.seek(file.size() - kErrorTail);
  return file.readAll().trimmed();
}

void stopShared() {
  if (auto& state = shared()) {
    state->service.reset();
    passOnNewErrors(*state);
  }
  shared().reset();
}

}  // namespace

DevService& sharedDevService(const DevService::Options& options) {
  auto& state = shared();
  if (!state) {
    state = std::make_unique<Shared>();
    state->errorFile = state->errorDir.filePath(QStringLiteral("devservice.stderr"));
    // Stopped while the application still exists: QProcess needs it to wait for the end.
    qAddPostRoutine(stopShared);
  }
  if (state->service && !sameOptions(state->options, options)) state->service.reset();
  if (!state->service) {
    state->options = options;
    DevService::Options started = options;
    started.errorFile = state->errorFile;
    state->service = std::make_unique<DevService>(started);
    passOnNewErrors(*state);
  }
  return *state->service;
}

void verifySharedDevServiceAlive() {
  auto& state = shared();
  if (!state || !state->service) return;
  DevService& service = *state->service;
  QString problem;
  if (service.hasEnded()) {
    problem = service.errorString();
  } else if (!service.control("GET", QStringLiteral("/__control/faults"))) {
    const QString unanswered = service.errorString();
    // A process killed a moment ago may still be going down; how it ended says more than its silence.
    problem = service.hasEnded(std::chrono::seconds(1))
                  ? service.errorString()
                  : QStringLiteral("the service no longer answers: ") + unanswered;
  }
  if (problem.isEmpty()) {
    passOnNewErrors(*state);
    return;
  }
  state->service.reset();
  passOnNewErrors(*state);
  const QByteArray tail = errorTail(*state);
  problem += tail.isEmpty() ? QStringLiteral(" (it wrote nothing to its error output)")
                            : QStringLiteral("; the end of its error output:\n") + QString::fromUtf8(tail);
  QTest::qFail(qPrintable(problem), __FILE__, __LINE__);
}

void DevServiceSuite::init() {
  DevService& started = service();
  QVERIFY2(started.isRunning(), qPrintable(started.errorString()));
  QVERIFY2(started.reset(), qPrintable(started.errorString()));
  initTest();
}

void DevServiceSuite::cleanup() {
  verifySharedDevServiceAlive();
  cleanupTest();
}

}  // namespace vantrel::test
