#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

namespace vantrel::test {

// The session bus of a test's desktop, with the desktop's accessibility bus beside it, as a login session has them:
// a D-Bus daemon of the test's own, and at-spi-bus-launcher on it, which starts the accessibility bus and tells its
// address to whoever asks (Qt's AT-SPI bridge asks). A program given this bus publishes its accessibility tree for an
// AccessibleTree to read, as a screen reader would:
//
//   DesktopBus bus;
//   QVERIFY2(bus.isRunning(), qPrintable(bus.errorString()));
//   bus.addTo(environment);  // before the program starts
//   AccessibleTree tree(bus.accessibilityAddress());
//
// Nothing else is on it: no keychain (the program keeps its tokens' key in its key file), nothing started on demand
// but the accessibility registry. The sockets are paths, not abstract names, so that a program in a network
// namespace of its own (unshare -rn) still reaches them; as on any bus, a program in a user namespace whose uid the
// daemon does not share is refused, so run such tests as root or not in a user namespace.
class DesktopBus {
 public:
  DesktopBus();
  // The accessibility bus alone, beside the session bus at `sessionAddress` that another part of the test runs (a
  // Wayland desktop's).
  explicit DesktopBus(const QString& sessionAddress);
  ~DesktopBus();
  DesktopBus(const DesktopBus&) = delete;
  DesktopBus& operator=(const DesktopBus&) = delete;

  bool isRunning() const { return !m_accessibilityAddress.isEmpty(); }
  QString errorString() const { return m_error; }
  QString accessibilityAddress() const { return m_accessibilityAddress; }
  // Gives a Qt program this session bus, with its accessibility bridge on from the start (not only once a screen
  // reader asks for it).
  void addTo(QProcessEnvironment& environment) const;

 private:
  bool startSessionBus();
  bool startAccessibilityBus();

  QTemporaryDir m_folder;
  QProcess m_sessionBus;
  QProcess m_launcher;
  QString m_sessionAddress;
  QString m_accessibilityAddress;
  QString m_error;
};

}  // namespace vantrel::test
