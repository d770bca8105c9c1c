#pragma once

#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <optional>

namespace vantrel::test {

// A real HTTP proxy for one test: squid on a free loopback port, with its configuration, logs and password file in a
// fresh folder, stopped (and the folder removed) when this object goes.
//
//   const QString password = QUuid::createUuid().toString(QUuid::WithoutBraces);  // never a fixed one
//   ForwardProxy proxy({.login = ForwardProxy::Login{QStringLiteral("alice"), password}});
//   QVERIFY2(proxy.isRunning(), qPrintable(proxy.errorString()));
//   manager.setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, "127.0.0.1", proxy.port(), "alice", password));
//   // ... a request through it, then:
//   QTRY_VERIFY_WITH_TIMEOUT(!proxy.accessLog().isEmpty(), 5000);
//   QCOMPARE(proxy.accessLog().last().status, 200);
//
// It forwards any method from loopback clients, CONNECT to any port included, caches nothing and refuses everyone
// else. With a login only clients that give it (Basic, realm "Company") get through; the others are answered 407.
// Qt sends the login only once it has been asked for it: each new connection of a Qt client logs a 407 first.
//
// Squid writes a request's log line once the request has ended, to the file at once. For a CONNECT that is when the
// tunnel closes: a test closes the connection (deletes its QNetworkAccessManager) before it looks for the line, and
// waits for the line with a deadline either way, since the client may see the end of an answer just before squid
// logs it.
//
// Started as root, squid drops to the user "proxy", which then owns the folder (mode 0700). Started as an ordinary
// user it stays that user. As root of a user namespace where "proxy" does not exist it cannot run at all (squid
// refuses to run as root): errorString() says so. It is killed when this object goes, which takes a few milliseconds
// where its orderly shutdown takes two seconds.
class ForwardProxy {
 public:
  struct Login {
    QString user;      // not empty, no ':' and no blanks
    QString password;  // handed to openssl on its standard input, never on a command line
  };

  struct Options {
    // None: every loopback client is let through.
    std::optional<Login> login{};
  };

  // One line of the access log.
  struct Request {
    QString method;  // "GET", "POST", "CONNECT"...
    // As squid logs it: "http://127.0.0.1:41234/api/v1/users/me", and "host:port" for a CONNECT.
    QString url;
    // The answer's status: 200, 407 (no or wrong login), 503 (origin down)...; 0 when no answer went out.
    int status = 0;
    QString user;  // the login given; empty without one
  };

  ForwardProxy();
  explicit ForwardProxy(Options options);
  ~ForwardProxy();
  ForwardProxy(const ForwardProxy&) = delete;
  ForwardProxy& operator=(const ForwardProxy&) = delete;

  // Accepting connections, and its process still runs.
  bool isRunning() const;
  // Why it did not start, with the end of squid's own log when squid said something.
  QString errorString() const { return m_error; }
  quint16 port() const { return m_port; }
  // "127.0.0.1:PORT", as a proxy setting names it.
  QString address() const;
  // "http://127.0.0.1:PORT".
  QString url() const;

  // The requests squid logged so far, oldest first (a connection closed before any request is left out); empty when
  // it never started.
  QList<Request> accessLog() const;

 private:
  bool prepareFolder(const Options& options);
  bool start(const QString& configuration);
  void stop();
  QString tailOfLogs() const;

  QTemporaryDir m_folder;
  QString m_serviceName;
  QProcess m_process;
  quint16 m_port = 0;
  bool m_ready = false;
  QString m_error;
};

}  // namespace vantrel::test
