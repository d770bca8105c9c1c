#pragma once

// What the app's fuzz targets share: the bytes as text, a Qt application object, a scratch folder, and a clock and
// timers that never depend on the machine.

#include "core/clock.h"
#include "core/timers.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace vantrel::fuzz {

inline QByteArray bytesOf(const uint8_t* data, size_t size) {
  return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

// Some readers need an application object (folders, the store's writer thread); one for the whole run, never
// destroyed, since objects of the targets may outlive any scope it could be given.
inline void startQt() {
  static int argc = 1;
  static char name[] = "vantrel_fuzz";
  static char* argv[] = {name, nullptr};
  static QCoreApplication* app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
  (void)app;
}

// A folder of this run's own, removed at exit.
inline QString scratchFolder() {
  static QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/vantrel-fuzz-XXXXXX"));
  if (!folder.isValid()) {
    std::fprintf(stderr, "cannot make a scratch folder\n");
    std::abort();
  }
  return folder.path();
}

// One fixed instant: a run must read an input the same way every time it is given.
class FixedClock final : public Clock {
 public:
  QDateTime now() const override { return QDateTime::fromMSecsSinceEpoch(1'780'000'000'000, Qt::UTC).toLocalTime(); }
  std::chrono::milliseconds steadyNow() const override { return std::chrono::milliseconds(1'000'000); }
};

// Timers that never fire: every answer a target waits for is given before the wait begins, or never.
class SilentTimers final : public Timers {
 public:
  std::unique_ptr<TimerHandle> start(Duration, bool, std::function<void()>) override {
    return std::make_unique<TimerHandle>();
  }
};

}  // namespace vantrel::fuzz
