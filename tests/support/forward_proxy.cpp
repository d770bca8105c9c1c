#include "forward_proxy.h"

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

#include <pwd.h>
#include <unistd.h>

namespace vantrel::test {
namespace {

constexpr int kReadyTimeoutMs = 15000;
constexpr int kStepTimeoutMs = 5000;
constexpr int kAttempts = 3;
// The user squid drops to when started as root (Debian's build default).
constexpr char kSquidUser[] = "proxy";

bool acceptsConnections(quint16 port) {
  QTcpSocket socket;
  socket.connectToHost(QHostAddress::LocalHost, port);
  return socket.waitForConnected(500);
}

// Whether `id` is one of the ids of the user namespace this process runs in (/proc/self/uid_map lines: inside,
// outside, count).
bool isMappedUser(uid_t id) {
  QFile map(QStringLiteral("/proc/self/uid_map"));
  if (!map.open(QIODevice::ReadOnly)) return true;
  for (const QByteArray& line : map.readAll().split('\n')) {
    const QList<QByteArray> fields = line.simplified().split(' ');
    if (fields.size() != 3) continue;
    const qulonglong first = fields[0].toULongLong();
    if (id >= first && id - first < fields[2].toULongLong()) return true;
  }
  return false;
}

}  // namespace

ForwardProxy::ForwardProxy() : ForwardProxy(Options()) {}

ForwardProxy::ForwardProxy(Options options)
    // Squid names its shared memory segments after it: squids of other tests, or the system's, must not meet them.
    : m_serviceName(QStringLiteral("vantrelproxy") + QString::number(QRandomGenerator::system()->generate64(), 16)) {
  if (!m_folder.isValid()) {
    m_error = QStringLiteral("cannot create a folder: ") + m_folder.errorString();
    return;
  }
  if (!prepareFolder(options)) return;
  const QDir folder(m_folder.path());
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    m_port = LocalServer::freeLoopbackPort();
    if (m_port == 0) {
      m_error = QStringLiteral("no free loopback port");
      return;
    }
    QStringList lines{
        QStringLiteral("http_port 127.0.0.1:%1").arg(m_port),
        QStringLiteral("visible_hostname vantrel-test-proxy"),
        QStringLiteral("cache deny all"),
        QStringLiteral("shutdown_lifetime 0 seconds"),
        QStringLiteral("netdb_filename none"),
        QStringLiteral("cache_store_log none"),
        QStringLiteral("pinger_enable off"),
        // The stdio module writes each line to the file as its request ends, unbuffered.
        QStringLiteral("access_log stdio:%1").arg(folder.filePath(QStringLiteral("access.log"))),
        QStringLiteral("cache_log %1").arg(folder.filePath(QStringLiteral("cache.log"))),
        QStringLiteral("pid_filename %1").arg(folder.filePath(QStringLiteral("squid.pid"))),
        QStringLiteral("coredump_dir %1").arg(folder.path()),
    };
    if (options.login) {
      lines << QStringLiteral("auth_param basic program /usr/lib/squid/basic_ncsa_auth %1")
                   .arg(folder.filePath(QStringLiteral("passwords")))
            << QStringLiteral("auth_param basic realm Company")
            << QStringLiteral("acl login proxy_auth REQUIRED")
            // The login last: a client without it is asked for it (407) rather than refused (403).
            << QStringLiteral("http_access allow localhost login");
    } else {
      lines << QStringLiteral("http_access allow localhost");
    }
    // No "deny CONNECT !SSL_ports" as in squid's stock configuration: tests tunnel to high loopback ports.
    lines << QStringLiteral("http_access deny all");
    if (start(lines.join(u'\n') + u'\n')) return;
    stop();
    if (!tailOfLogs().contains(QStringLiteral("Address already in use"))) return;
  }
}

ForwardProxy::~ForwardProxy() {
  stop();
}

bool ForwardProxy::prepareFolder(const Options& options) {
  if (geteuid() == 0) {
    const passwd* user = getpwnam(kSquidUser);
    if (!user || !isMappedUser(user->pw_uid)) {
      m_error = QStringLiteral(
                    "squid refuses to run as root and drops to the user %1, which this user namespace does "
                    "not have: run the test as root or as an ordinary user")
                    .arg(QLatin1String(kSquidUser));
      return false;
    }
    // Squid and its helpers open the logs, the pid file and the password file as that user; nobody else needs in.
    if (chown(QFile::encodeName(m_folder.path()).constData(), user->pw_uid, user->pw_gid) != 0) {
      m_error = QStringLiteral("cannot hand the folder to the user %1").arg(QLatin1String(kSquidUser));
      return false;
    }
  }
  if (!options.login) return true;
  const Login& login = *options.login;
  static const QRegularExpression badUser(QStringLiteral("[:\\s]"));
  if (login.user.isEmpty() || login.user.contains(badUser) || login.password.contains(u'\n')) {
    m_error = QStringLiteral("a login's user may not be empty nor hold ':' or blanks, its password no line break");
    return false;
  }
  QProcess openssl;
  openssl.start(QStringLiteral("openssl"),
                {QStringLiteral("passwd"), QStringLiteral("-apr1"), QStringLiteral("-stdin")});
  if (!openssl.waitForStarted(kStepTimeoutMs)) {
    m_error = QStringLiteral("cannot start openssl: ") + openssl.errorString();
    return false;
  }
  openssl.write(login.password.toUtf8() + '\n');
  openssl.closeWriteChannel();
  const bool finished = openssl.waitForFinished(kStepTimeoutMs);
  const QByteArray hash = openssl.readAllStandardOutput().trimmed();
  if (!finished || openssl.exitCode() != 0 || !hash.startsWith("$apr1$")) {
    if (!finished) openssl.kill();
    m_error = QStringLiteral("openssl passwd failed: ") + QString::fromLocal8Bit(openssl.readAllStandardError());
    return false;
  }
  QFile passwords(QDir(m_folder.path()).filePath(QStringLiteral("passwords")));
  if (!passwords.open(QIODevice::WriteOnly) || passwords.write(login.user.toUtf8() + ':' + hash + '\n') < 0) {
    m_error = QStringLiteral("cannot write the password file: ") + passwords.errorString();
    return false;
  }
  passwords.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
  passwords.close();
  if (geteuid() == 0) {
    // The helper that checks logins runs as squid's user.
    const passwd* user = getpwnam(kSquidUser);
    if (chown(QFile::encodeName(passwords.fileName()).constData(), user->pw_uid, user->pw_gid) != 0) {
      m_error = QStringLiteral("cannot hand the password file to the user %1").arg(QLatin1String(kSquidUser));
      return false;
    }
  }
  return true;
}

bool ForwardProxy::start(const QString& configuration) {
  const QDir folder(m_folder.path());
  const QString configurationPath = folder.filePath(QStringLiteral("squid.conf"));
  QFile file(configurationPath);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(configuration.toUtf8()) < 0) {
    m_error = QStringLiteral("cannot write squid's configuration: ") + file.errorString();
    return false;
  }
  file.close();
  QFile::remove(folder.filePath(QStringLiteral("cache.log")));
  // Before its cache log is open squid complains on its error output.
  m_process.setProcessChannelMode(QProcess::MergedChannels);
  m_process.setStandardOutputFile(folder.filePath(QStringLiteral("squid.out")));
  m_process.setWorkingDirectory(folder.path());
  endWithTheTest(m_process);
  m_process.start(QStringLiteral("squid"),
                  {QStringLiteral("-N"), QStringLiteral("-n"), m_serviceName, QStringLiteral("-f"), configurationPath});
  if (!m_process.waitForStarted(kStepTimeoutMs)) {
    m_error = QStringLiteral("cannot start squid: ") + m_process.errorString();
    return false;
  }
  const QDeadlineTimer deadline(kReadyTimeoutMs);
  while (!acceptsConnections(m_port)) {
    if (m_process.state() != QProcess::Running || m_process.waitForFinished(0) || deadline.hasExpired()) {
      m_error =
          QStringLiteral("squid did not start accepting connections on port %1: %2").arg(m_port).arg(tailOfLogs());
      return false;
    }
    QThread::msleep(20);
  }
  m_ready = true;
  m_error.clear();
  return true;
}

void ForwardProxy::stop() {
  m_ready = false;
  // Killed, not asked to stop: squid's orderly shutdown takes two seconds whatever shutdown_lifetime says, and there
  // is nothing to lose: each log line is in the file once its request has ended, the folder goes next, and the login
  // helper ends by itself when its input closes.
  if (m_process.state() == QProcess::NotRunning) return;
  m_process.kill();
  m_process.waitForFinished(kStepTimeoutMs);
  // Squid's shared memory, which it removes itself only in an orderly shutdown.
  QDir sharedMemory(QStringLiteral("/dev/shm"));
  for (const QString& name : sharedMemory.entryList({m_serviceName + QStringLiteral("-*")}, QDir::Files)) {
    sharedMemory.remove(name);
  }
}

QString ForwardProxy::tailOfLogs() const {
  const QDir folder(m_folder.path());
  const QString output = LocalServer::tailOf(folder.filePath(QStringLiteral("squid.out")), 1000);
  const QString log = LocalServer::tailOf(folder.filePath(QStringLiteral("cache.log")), 2000);
  return output.isEmpty() ? log : output + u'\n' + log;
}

bool ForwardProxy::isRunning() const {
  return m_ready && m_process.state() == QProcess::Running;
}

QString ForwardProxy::address() const {
  return QStringLiteral("127.0.0.1:%1").arg(m_port);
}

QString ForwardProxy::url() const {
  return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

QList<ForwardProxy::Request> ForwardProxy::accessLog() const {
  QFile file(QDir(m_folder.path()).filePath(QStringLiteral("access.log")));
  if (!file.open(QIODevice::ReadOnly)) return {};
  // Squid's native format: time, elapsed, client, result/status, bytes, method, URL, user, hierarchy, type. A
  // connection closed before any request is logged with the method "-": the readiness probe's, or a client's that
  // only looked whether the proxy is there.
  QList<Request> requests;
  for (const QByteArray& line : file.readAll().split('\n')) {
    const QStringList fields = QString::fromUtf8(line).split(u' ', Qt::SkipEmptyParts);
    if (fields.size() < 8 || fields[5] == u"-") continue;
    Request request;
    request.status = fields[3].section(u'/', 1).toInt();
    request.method = fields[5];
    request.url = fields[6];
    if (fields[7] != u"-") request.user = fields[7];
    requests << request;
  }
  return requests;
}

}  // namespace vantrel::test
