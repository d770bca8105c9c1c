#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace vantrel::test {

// A D-Bus daemon of a test's own, its socket in a folder of its own, that the code under test is given in place of
// one of the machine's buses: as the system bus, say, for logind played by dbusmock (MockLogind).
//
//   const PrivateBus systemBus;
//   QVERIFY2(systemBus.isRunning(), "the test's bus did not start");
//   environment.insert("DBUS_SYSTEM_BUS_ADDRESS", systemBus.address());  // for a program
//   QDBusConnection::connectToBus(systemBus.address(), name);          // in-process
//
// The daemon ends with this object, or with the test's process when that dies first.
class PrivateBus {
 public:
  PrivateBus();
  ~PrivateBus();
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;

  bool isRunning() const { return !m_address.isEmpty(); }
  // Where to connect; empty when the daemon did not start.
  QString address() const { return m_address; }

 private:
  QTemporaryDir m_folder;
  QProcess m_daemon;
  QString m_address;
};

}  // namespace vantrel::test
