#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace vantrel::test {

// HTTPS in front of a plain HTTP origin for one test: nginx on a free loopback port with a certificate for
// localhost (and 127.0.0.1) from a certificate authority of its own, made afresh for this object, passing every
// request on to the origin. Stopped, and its folder (keys, certificates, configuration, logs) removed, when it goes.
//
//   // The test runs with a private trust store: vantrel_test_with_private_trust_store(<test>) in CMake.
//   DevService service;
//   TlsFront front({.origin = service.origin()});
//   QVERIFY2(front.isRunning(), qPrintable(front.errorString()));
//   QVERIFY(TlsFront::trustRoot(front.rootCertificatePath()));  // before the process's first TLS use, see below
//   // point the client at front.origin(), "https://localhost:PORT"
//
// Trust: Qt's TLS reads the roots it trusts from /etc/ssl/certs, which trustRoot() and distrustAll() change. Both do
// so only in the private store that tests/support/with_private_trust_store makes (a tmpfs of its own mounted there),
// never in the system's: elsewhere they refuse and return false, with a warning saying why. Qt decides once per
// process, at its first TLS use, whether it looks the folder up at each handshake or reads it once: it looks it up
// only if the folder held a hash-named certificate then. So a test trusts a root before anything in it uses TLS;
// from then on each new connection sees the folder as it is (a new QNetworkAccessManager has new connections).
//
// Started as root, nginx's worker runs as www-data, which may pass through the folder (mode 0711) to its temporary
// files; keys and configuration are the master's, read before it forks. Started as an ordinary user it stays that
// user.
class TlsFront {
 public:
  struct Options {
    // Where requests go: "http://HOST:PORT" without a path, e.g. a DevService's origin(). Required.
    QString origin;
  };

  explicit TlsFront(Options options);
  ~TlsFront();
  TlsFront(const TlsFront&) = delete;
  TlsFront& operator=(const TlsFront&) = delete;

  // Accepting connections, and its process still runs.
  bool isRunning() const;
  // Why it did not start: the failing openssl step, or the end of nginx's error log.
  QString errorString() const { return m_error; }
  quint16 port() const { return m_port; }
  // "https://localhost:PORT", without a trailing slash.
  QString origin() const;
  // The certificate authority's certificate (PEM); its subject is "Vantrel Test Root <random>", valid for two days.
  // Its key is gone once the server's certificate is signed.
  QString rootCertificatePath() const;

  // Adds the certificate in `pemPath` to the private trust store under its OpenSSL subject-hash name. False when the
  // store is not the private one, or the file is no certificate.
  static bool trustRoot(const QString& pemPath);
  // Empties the private trust store. False when the store is not the private one.
  static bool distrustAll();

 private:
  bool makeCertificates();
  bool start(const QString& origin);
  void stop();

  QTemporaryDir m_folder;
  QProcess m_process;
  quint16 m_port = 0;
  bool m_ready = false;
  QString m_error;
};

}  // namespace vantrel::test
