#include "session_bus_daemon.h"

#include "ends_with_the_test.h"

#include <QDir>
#include <QFile>

namespace vantrel::test {

QString startSessionBusDaemon(QProcess& daemon, const QString& folder, const QString& listen) {
  const QString config = QDir(folder).filePath(QStringLiteral("session-bus.conf"));
  QFile file(config);
  if (!file.open(QIODevice::WriteOnly)) return QString();
  file.write(QStringLiteral("<busconfig>\n"
                            "  <type>session</type>\n"
                            "  <listen>%1</listen>\n"
                            "  <auth>EXTERNAL</auth>\n"
                            "  <policy context=\"default\">\n"
                            "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                            "    <allow eavesdrop=\"true\"/>\n"
                            "    <allow own=\"*\"/>\n"
                            "  </policy>\n"
                            "</busconfig>\n")
                 .arg(listen)
                 .toUtf8());
  file.close();
  endWithTheTest(daemon);
  daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                                               QStringLiteral("--print-address")});
  if (!daemon.waitForReadyRead(10000)) return QString();
  return QString::fromUtf8(daemon.readLine()).trimmed();
}

}  // namespace vantrel::test
