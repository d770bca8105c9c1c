#include "xorg_dummy_session.h"

#include <QDir>
#include <QFile>

namespace vantrel::test {
namespace {

// The dummy driver's one output.
const QString dummyOutput = QStringLiteral("DUMMY0");

QString configuration() {
  // No input devices at all (AutoAddDevices off, empty input allowed) and no VT switching, so that the server
  // needs neither a console nor udev. Virtual sets the largest screen; VideoRam (KiB) must hold it at 32 bits.
  return QStringLiteral(R"(Section "ServerFlags"
  Option "AutoAddDevices" "false"
  Option "AutoEnableDevices" "false"
  Option "AllowEmptyInput" "true"
  Option "DontVTSwitch" "true"
EndSection
Section "Device"
  Identifier "dummy"
  Driver "dummy"
  VideoRam %1
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 5.0-1000.0
  VertRefresh 5.0-200.0
EndSection
Section "Screen"
  Identifier "screen"
  Device "dummy"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Virtual %2 %3
  EndSubSection
EndSection
)")
      .arg(XorgDummySession::maxScreen.width() * XorgDummySession::maxScreen.height() * 4 / 1024 + 1024)
      .arg(XorgDummySession::maxScreen.width())
      .arg(XorgDummySession::maxScreen.height());
}

// "1920/508x1080/286+1280+0": xrandr wants a physical size too; any plausible one does (96 dpi here).
QString geometry(const QRect& area) {
  return QStringLiteral("%1/%2x%3/%4+%5+%6")
      .arg(area.width())
      .arg(area.width() * 254 / 960)
      .arg(area.height())
      .arg(area.height() * 254 / 960)
      .arg(area.x())
      .arg(area.y());
}

}  // namespace

XorgDummySession::XorgDummySession() {
  if (!m_folder.isValid()) {
    m_error = QStringLiteral("no temporary folder: ") + m_folder.errorString();
    return;
  }
  QFile config(m_folder.filePath(QStringLiteral("xorg.conf")));
  if (!config.open(QIODevice::WriteOnly) || config.write(configuration().toUtf8()) < 0) {
    m_error = QStringLiteral("cannot write the Xorg configuration: ") + config.errorString();
    return;
  }
  config.close();
  QDir(m_folder.path()).mkdir(QStringLiteral("conf.d"));
  m_server = std::make_unique<XServerProcess>(
      QStringLiteral("Xorg"), QStringList{QStringLiteral("-config"), config.fileName(), QStringLiteral("-configdir"),
                                          m_folder.filePath(QStringLiteral("conf.d")), QStringLiteral("-logfile"),
                                          m_folder.filePath(QStringLiteral("Xorg.log")), QStringLiteral("-sharevts"),
                                          QStringLiteral("-novtswitch")});
}

QString XorgDummySession::errorString() const {
  if (!m_error.isEmpty()) return m_error;
  if (!m_server) return {};
  QString error = m_server->errorString();
  if (!m_server->isRunning()) {
    QFile log(m_folder.filePath(QStringLiteral("Xorg.log")));
    if (log.open(QIODevice::ReadOnly)) error += QStringLiteral("\nXorg.log ends:\n") + log.readAll().right(3000);
  }
  return error;
}

bool XorgDummySession::setMonitors(QSize screen, const QList<Monitor>& monitors) {
  if (!isRunning()) return false;
  if (screen.width() > maxScreen.width() || screen.height() > maxScreen.height()) {
    m_error = QStringLiteral("a screen larger than the dummy driver was given memory for");
    return false;
  }
  // With its one output off, the driver adds no monitor of its own and lets the screen take any size; monitors
  // without outputs count as active all the same.
  if (!m_server->run(QStringLiteral("xrandr"), {QStringLiteral("--output"), dummyOutput, QStringLiteral("--off")})) {
    return false;
  }
  QByteArray listed;
  if (!m_server->run(QStringLiteral("xrandr"), {QStringLiteral("--listmonitors")}, &listed)) return false;
  for (const QByteArray& line : listed.split('\n')) {
    // " 0: left 1280/339x1024/271+0+0 ": the name follows the index.
    const QList<QByteArray> words = line.simplified().split(' ');
    if (words.size() < 2 || !words[0].endsWith(':')) continue;
    if (!m_server->run(QStringLiteral("xrandr"), {QStringLiteral("--delmonitor"), QString::fromUtf8(words[1])})) {
      return false;
    }
  }
  if (!m_server->run(QStringLiteral("xrandr"),
                     {QStringLiteral("--fb"), QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height())})) {
    return false;
  }
  for (const Monitor& monitor : monitors) {
    if (!m_server->run(QStringLiteral("xrandr"), {QStringLiteral("--setmonitor"), monitor.name, geometry(monitor.area),
                                                  QStringLiteral("none")})) {
      return false;
    }
  }
  return true;
}

}  // namespace vantrel::test
