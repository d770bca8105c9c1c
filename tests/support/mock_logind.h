#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantList>

namespace vantrel::test {

// logind as python3-dbusmock plays it, on a bus of a test's own that the code under test takes for the system bus:
// the test announces sleep and waking (PrepareForSleep) at its word, and sees the locks taken on the machine's sleep.
//
//   const PrivateBus systemBus;
//   MockLogind logind(systemBus.address());
//   QVERIFY2(logind.isRunning(), "dbusmock's logind did not start");
//   environment.insert("DBUS_SYSTEM_BUS_ADDRESS", systemBus.address());  // for a program; in-process, connect to it
//   QVERIFY(logind.emitPrepareForSleep(true));
//   QCOMPARE(logind.inhibitors(), QStringList{"Vantrel:sleep:delay"});
//
// The template's lock is a pipe whose end the holder gets: it is gone from inhibitors() once the holder has closed
// every copy of that end. Each call waits up to 10 s for its answer; the process ends with this object, or with the
// test's process when that dies first.
class MockLogind {
 public:
  // Starts dbusmock's logind template on the bus at `busAddress`, or with `templateName` empty a bare logind object
  // with no method yet, to which a test adds its own (callMock "AddMethod"). Waits up to 10 s for it to take logind's
  // name on the bus.
  explicit MockLogind(const QString& busAddress, const QString& templateName = QStringLiteral("logind"));
  ~MockLogind();
  MockLogind(const MockLogind&) = delete;
  MockLogind& operator=(const MockLogind&) = delete;

  // Whether it took logind's name.
  bool isRunning() const { return m_running; }
  // A method of dbusmock's own interface on the logind object ("EmitSignal", "AddMethod"...); its reply or error.
  QDBusMessage callMock(const QString& method, const QVariantList& arguments);
  // logind's PrepareForSleep(sleeping) as logind sends it: false when the mock did not take the call.
  bool emitPrepareForSleep(bool sleeping);
  // The locks held now, as "who:what:mode" ("Vantrel:sleep:delay"); {"no answer"} when ListInhibitors fails.
  QStringList inhibitors();

 private:
  QTemporaryDir m_home;
  QProcess m_process;
  QString m_connectionName;
  QDBusConnection m_bus;
  bool m_running = false;
};

}  // namespace vantrel::test
