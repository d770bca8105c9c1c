#pragma once

#include "tracking/system_sleep.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>

namespace vantrel {

// The machine's sleep as logind announces it on the system bus (PrepareForSleep), held back by a delay lock
// (Inhibit "sleep" in "delay" mode): taken when the program starts and again after every wake, let go by closing its
// descriptor once the app is ready. Held whether or not a session runs: a lock asked for only when a session starts
// could still be on its way when the lid closes, and with nothing running the app lets go of it at once.
//
// Without a system bus or logind, or with the lock refused, a sleep goes unheld: a line says why, and the app finds
// the sleep on its clock afterwards. Qt hands over only the PrepareForSleep that logind's own connection sends, so
// another peer cannot pause a session by sending one.
class LogindSleep final : public SystemSleep {
  Q_OBJECT

 public:
  explicit LogindSleep(QDBusConnection bus = QDBusConnection::systemBus(), QObject* parent = nullptr);
  ~LogindSleep() override;

  void ready() override;

 private slots:
  void onPrepareForSleep(const QDBusMessage& signal);

 private:
  void takeLock();

  QDBusConnection m_bus;
  // Invalid while no lock is held.
  QDBusUnixFileDescriptor m_lock;
  bool m_asking = false;
  enum class Sleep { None, Announced, LetGo };
  Sleep m_sleep = Sleep::None;
};

}  // namespace vantrel
