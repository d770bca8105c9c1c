#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QString>
#include <QTcpServer>

namespace vantrel::test {

// For the tests of a proxy out of reach: while it lives, http_proxy names a loopback port where nothing listens.
//
//   AbsentProxy proxy;
//   RetriesOnVirtualTime retries(app.time);
//   // a request now fails, after its retries, as "The proxy " + proxy.address() + " can't be reached"
class AbsentProxy {
 public:
  AbsentProxy() {
    QTcpServer closed;
    if (closed.listen(QHostAddress::LocalHost)) m_port = closed.serverPort();
    qputenv("http_proxy", "http://" + address().toLatin1());
  }
  ~AbsentProxy() { qunsetenv("http_proxy"); }
  AbsentProxy(const AbsentProxy&) = delete;
  AbsentProxy& operator=(const AbsentProxy&) = delete;

  // "127.0.0.1:PORT", as the app names the proxy.
  QString address() const { return u"127.0.0.1:" % QString::number(m_port); }

 private:
  quint16 m_port = 0;
};

}  // namespace vantrel::test
