#include "tls_front.h"

#include "local_server.h"

#include "ends_with_the_test.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QUrl>
#include <QtDebug>

#include <unistd.h>

namespace vantrel::test {
namespace {

constexpr int kReadyTimeoutMs = 15000;
constexpr int kStepTimeoutMs = 15000;
constexpr int kAttempts = 3;
constexpr char kStore[] = "/etc/ssl/certs";
// The name tests/support/with_private_trust_store gives its tmpfs: what tells the private store from the system's.
constexpr char kStoreMountSource[] = "vantrel-trust-store";
// The user nginx's worker runs as when nginx is started as root.
constexpr char kWorkerUser[] = "www-data";

constexpr char kOpensslConfiguration[] = R"([req]
distinguished_name = subject
prompt = no

[subject]
CN = unused

[root]
basicConstraints = critical, CA:TRUE
keyUsage = critical, keyCertSign, cRLSign
subjectKeyIdentifier = hash

[server]
basicConstraints = critical, CA:FALSE
keyUsage = critical, digitalSignature
extendedKeyUsage = serverAuth
subjectAltName = DNS:localhost, IP:127.0.0.1
subjectKeyIdentifier = hash
authorityKeyIdentifier = keyid
)";

bool acceptsConnections(quint16 port) {
  QTcpSocket socket;
  socket.connectToHost(QHostAddress::LocalHost, port);
  return socket.waitForConnected(500);
}

// Runs openssl with `arguments`; its standard output, or none (and `error` set) unless it exits with 0.
std::optional<QByteArray> openssl(const QStringList& arguments, QString* error) {
  QProcess process;
  process.start(QStringLiteral("openssl"), arguments);
  const bool finished = process.waitForFinished(kStepTimeoutMs);
  if (finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0) {
    return process.readAllStandardOutput();
  }
  if (!finished) process.kill();
  *error = QStringLiteral("openssl %1 failed: %2")
               .arg(arguments.value(0), finished ? QString::fromLocal8Bit(process.readAllStandardError()).trimmed()
                                                 : process.errorString());
  return std::nullopt;
}

QString randomHex(int bytes) {
  QByteArray data(bytes, Qt::Uninitialized);
  QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(data.data()), bytes / 4);
  return QString::fromLatin1(data.toHex());
}

// "http://HOST:PORT" rebuilt from its parts, so that nothing but a host and a port reaches nginx's configuration;
// empty when `origin` is anything else.
QString plainOrigin(const QString& origin) {
  const QUrl url(origin, QUrl::StrictMode);
  static const QRegularExpression hostName(QStringLiteral("^[A-Za-z0-9.-]+$"));
  if (!url.isValid() || url.scheme() != u"http" || url.port() <= 0 || !url.userInfo().isEmpty() ||
      !(url.path().isEmpty() || url.path() == u"/") || url.hasQuery() || url.hasFragment() ||
      !hostName.match(url.host()).hasMatch()) {
    return QString();
  }
  return QStringLiteral("http://%1:%2").arg(url.host()).arg(url.port());
}

// The trust store is the private one when the mount on top at its place is the tmpfs the launcher made.
// /proc/self/mountinfo: id, parent, device, root, mount point, options... " - " type, source, super options.
bool storeIsPrivate() {
  QFile mounts(QStringLiteral("/proc/self/mountinfo"));
  if (!mounts.open(QIODevice::ReadOnly)) return false;
  bool isPrivate = false;
  for (const QByteArray& line : mounts.readAll().split('\n')) {
    const QList<QByteArray> fields = line.split(' ');
    if (fields.size() < 5 || fields[4] != kStore) continue;
    const qsizetype separator = fields.indexOf("-");
    isPrivate = separator > 0 && separator + 2 < fields.size() && fields[separator + 1] == "tmpfs" &&
                fields[separator + 2] == kStoreMountSource;
  }
  if (!isPrivate) {
    qWarning("%s is not the private trust store (run the test through with_private_trust_store): left as it is",
             kStore);
  }
  return isPrivate;
}

}  // namespace

TlsFront::TlsFront(Options options) {
  const QString origin = plainOrigin(options.origin);
  if (origin.isEmpty()) {
    m_error = QStringLiteral("not an origin of the form http://HOST:PORT: ") + options.origin;
    return;
  }
  if (!m_folder.isValid()) {
    m_error = QStringLiteral("cannot create a folder: ") + m_folder.errorString();
    return;
  }
  if (geteuid() == 0) {
    // Only passing through, to the temporary folders nginx makes and hands to its worker: no listing, no reading.
    QFile::setPermissions(m_folder.path(),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
  }
  if (!makeCertificates()) return;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    if (start(origin)) return;
    stop();
    if (!m_error.contains(QStringLiteral("Address already in use"))) return;
  }
}

TlsFront::~TlsFront() {
  stop();
}

bool TlsFront::makeCertificates() {
  const QDir folder(m_folder.path());
  const QString configuration = folder.filePath(QStringLiteral("openssl.cnf"));
  QFile file(configuration);
  if (!file.open(QIODevice::WriteOnly) || file.write(kOpensslConfiguration) < 0) {
    m_error = QStringLiteral("cannot write openssl's configuration: ") + file.errorString();
    return false;
  }
  file.close();
  const QString rootKey = folder.filePath(QStringLiteral("root.key"));
  const QString serverKey = folder.filePath(QStringLiteral("server.key"));
  const QString request = folder.filePath(QStringLiteral("server.csr"));
  const QStringList newKey{QStringLiteral("genpkey"),
                           QStringLiteral("-algorithm"),
                           QStringLiteral("EC"),
                           QStringLiteral("-pkeyopt"),
                           QStringLiteral("ec_paramgen_curve:P-256"),
                           QStringLiteral("-out")};
  const QList<QStringList> steps{
      newKey + QStringList{rootKey},
      {QStringLiteral("req"), QStringLiteral("-new"), QStringLiteral("-x509"), QStringLiteral("-config"), configuration,
       QStringLiteral("-extensions"), QStringLiteral("root"), QStringLiteral("-key"), rootKey, QStringLiteral("-subj"),
       QStringLiteral("/CN=Vantrel Test Root ") + randomHex(8), QStringLiteral("-days"), QStringLiteral("2"),
       QStringLiteral("-sha256"), QStringLiteral("-out"), rootCertificatePath()},
      newKey + QStringList{serverKey},
      {QStringLiteral("req"), QStringLiteral("-new"), QStringLiteral("-config"), configuration, QStringLiteral("-key"),
       serverKey, QStringLiteral("-subj"), QStringLiteral("/CN=localhost"), QStringLiteral("-out"), request},
      {QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), request, QStringLiteral("-CA"),
       rootCertificatePath(), QStringLiteral("-CAkey"), rootKey, QStringLiteral("-set_serial"),
       QStringLiteral("0x") + randomHex(16), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-sha256"),
       QStringLiteral("-extfile"), configuration, QStringLiteral("-extensions"), QStringLiteral("server"),
       QStringLiteral("-out"), folder.filePath(QStringLiteral("server.pem"))},
  };
  for (const QStringList& step : steps) {
    if (!openssl(step, &m_error)) return false;
  }
  // Nothing is signed with it again: a key that is gone cannot leak.
  QFile::remove(rootKey);
  QFile::remove(request);
  QFile::setPermissions(serverKey, QFile::ReadOwner | QFile::WriteOwner);
  return true;
}

bool TlsFront::start(const QString& origin) {
  m_port = LocalServer::freeLoopbackPort();
  if (m_port == 0) {
    m_error = QStringLiteral("no free loopback port");
    return false;
  }
  const QDir folder(m_folder.path());
  const auto at = [&folder](const char* name) { return folder.filePath(QLatin1String(name)); };
  QString configuration = QStringLiteral("daemon off;\nworker_processes 1;\n");
  if (geteuid() == 0) configuration += QStringLiteral("user %1;\n").arg(QLatin1String(kWorkerUser));
  configuration += QStringLiteral(
                       "pid %1;\n"
                       "error_log %2 notice;\n"
                       "events { worker_connections 256; }\n"
                       "http {\n"
                       "  access_log %3;\n"
                       "  client_body_temp_path %4;\n"
                       "  proxy_temp_path %5;\n"
                       "  fastcgi_temp_path %6;\n"
                       "  uwsgi_temp_path %7;\n"
                       "  scgi_temp_path %8;\n")
                       .arg(at("nginx.pid"), at("error.log"), at("access.log"), at("client_body_temp"),
                            at("proxy_temp"), at("fastcgi_temp"), at("uwsgi_temp"), at("scgi_temp"));
  configuration += QStringLiteral(
                       "  server {\n"
                       "    listen 127.0.0.1:%1 ssl;\n"
                       "    server_name localhost;\n"
                       "    ssl_certificate %2;\n"
                       "    ssl_certificate_key %3;\n"
                       "    client_max_body_size 64m;\n"
                       "    location / {\n"
                       "      proxy_pass %4;\n"
                       "      proxy_http_version 1.1;\n"
                       "      proxy_request_buffering off;\n"
                       "      proxy_set_header Host $http_host;\n"
                       "    }\n"
                       "  }\n"
                       "}\n")
                       .arg(QString::number(m_port), at("server.pem"), at("server.key"), origin);
  QFile file(at("nginx.conf"));
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(configuration.toUtf8()) < 0) {
    m_error = QStringLiteral("cannot write nginx's configuration: ") + file.errorString();
    return false;
  }
  file.close();
  file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
  QFile::remove(at("error.log"));

  m_process.setProcessChannelMode(QProcess::MergedChannels);
  m_process.setStandardOutputFile(at("nginx.out"));
  endWithTheTest(m_process);
  // -e: started as root, nginx opens its built-in error log before it reads the configuration.
  m_process.start(QStringLiteral("nginx"), {QStringLiteral("-p"), folder.path(), QStringLiteral("-e"), at("error.log"),
                                            QStringLiteral("-c"), at("nginx.conf")});
  if (!m_process.waitForStarted(kStepTimeoutMs)) {
    m_error = QStringLiteral("cannot start nginx: ") + m_process.errorString();
    return false;
  }
  const QDeadlineTimer deadline(kReadyTimeoutMs);
  while (!acceptsConnections(m_port)) {
    if (m_process.state() != QProcess::Running || m_process.waitForFinished(0) || deadline.hasExpired()) {
      m_error = QStringLiteral("nginx did not start accepting connections on port %1: %2\n%3")
                    .arg(QString::number(m_port), LocalServer::tailOf(at("nginx.out"), 1000),
                         LocalServer::tailOf(at("error.log"), 2000));
      return false;
    }
    QThread::msleep(20);
  }
  m_ready = true;
  m_error.clear();
  return true;
}

void TlsFront::stop() {
  m_ready = false;
  endProgram(m_process, 5000);
}

bool TlsFront::isRunning() const {
  return m_ready && m_process.state() == QProcess::Running;
}

QString TlsFront::origin() const {
  return QStringLiteral("https://localhost:%1").arg(m_port);
}

QString TlsFront::rootCertificatePath() const {
  return QDir(m_folder.path()).filePath(QStringLiteral("root.pem"));
}

bool TlsFront::trustRoot(const QString& pemPath) {
  if (!storeIsPrivate()) return false;
  QString error;
  const auto hash = openssl(
      {QStringLiteral("x509"), QStringLiteral("-hash"), QStringLiteral("-noout"), QStringLiteral("-in"), pemPath},
      &error);
  static const QRegularExpression subjectHash(QStringLiteral("^[0-9a-f]{8}$"));
  const QString name = hash ? QString::fromLatin1(hash->trimmed()) : QString();
  if (!subjectHash.match(name).hasMatch()) {
    qWarning("no certificate to trust in %s: %s", qPrintable(pemPath), qPrintable(error));
    return false;
  }
  QFile source(pemPath);
  if (!source.open(QIODevice::ReadOnly)) return false;
  const QByteArray pem = source.readAll();
  // Roots whose subjects hash alike take the next suffixes, as c_rehash names them.
  const QDir store{QString::fromLatin1(kStore)};
  for (int suffix = 0; suffix < 10; ++suffix) {
    QFile target(store.filePath(QStringLiteral("%1.%2").arg(name).arg(suffix)));
    if (target.exists()) {
      if (target.open(QIODevice::ReadOnly) && target.readAll() == pem) return true;
      continue;
    }
    if (target.open(QIODevice::WriteOnly | QIODevice::NewOnly) && target.write(pem) == pem.size()) return true;
    qWarning("cannot write %s: %s", qPrintable(target.fileName()), qPrintable(target.errorString()));
    return false;
  }
  qWarning("too many roots named %s in the trust store", qPrintable(name));
  return false;
}

bool TlsFront::distrustAll() {
  if (!storeIsPrivate()) return false;
  QDir store{QString::fromLatin1(kStore)};
  bool removed = true;
  for (const QString& name : store.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
    removed = store.remove(name) && removed;
  }
  return removed;
}

}  // namespace vantrel::test
