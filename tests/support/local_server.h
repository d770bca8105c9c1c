#pragma once

#include <QFile>
#include <QHostAddress>
#include <QString>
#include <QTcpServer>

namespace vantrel::test {

// What the rigs that start a server program on this machine share: a port to give it, and the end of its logs to
// quote when it did not start.
struct LocalServer {
  // Free now; the program may still lose it to another before it binds, so a rig tries a few times.
  static quint16 freeLoopbackPort() {
    QTcpServer server;
    return server.listen(QHostAddress::LocalHost, 0) ? server.serverPort() : 0;
  }

  // The last `bytes` of a log file, for an error message; empty when there is none.
  static QString tailOf(const QString& path, int bytes) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return QString();
    if (file.size() > bytes) file.seek(file.size() - bytes);
    return QString::fromLocal8Bit(file.readAll()).trimmed();
  }
};

}  // namespace vantrel::test
