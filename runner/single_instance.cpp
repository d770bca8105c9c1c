#include "single_instance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#if !defined(Q_OS_WIN)
#include <unistd.h>
#endif

namespace vantrel {
namespace {

constexpr auto kLockFileName = "vantrel_instance.lock";
constexpr auto kOwnerOnlyFolder = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
constexpr int kRetryPauseMs = 100;

#if !defined(Q_OS_WIN)
// Anyone else who could enter the folder could reach the socket in it, or put one of theirs in its place.
bool isPrivateFolder(const QString& folder) {
  if (folder.isEmpty()) return false;
  const QFileInfo info(folder);
  constexpr auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                          QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
  return info.isDir() && !info.isSymLink() && info.ownerId() == ::geteuid() && !(info.permissions() & others);
}
#endif

// The same folder reached through a link is the same instance.
QString canonicalFolder(const QString& folder) {
  const QString canonical = QFileInfo(folder).canonicalFilePath();
  return canonical.isEmpty() ? QFileInfo(folder).absoluteFilePath() : canonical;
}

}  // namespace

SingleInstance::SingleInstance(QString dataFolder)
    : m_dataFolder(std::move(dataFolder)), m_lock(QDir(m_dataFolder).filePath(QLatin1String(kLockFileName))) {
  // Never stale by age: the program holds it for as long as it runs. A holder that is gone is found by its
  // process id, which Qt checks, so a lock left by a killed process never blocks a start.
  m_lock.setStaleLockTime(0);
}

SingleInstance::Claim SingleInstance::claim() {
  if (!QDir().mkpath(m_dataFolder) || !QFile::setPermissions(m_dataFolder, kOwnerOnlyFolder)) return Claim::Failed;
  if (m_lock.tryLock(0)) return Claim::Won;
  return m_lock.error() == QLockFile::LockFailedError ? Claim::Held : Claim::Failed;
}

bool SingleInstance::listen() {
  const QString path = socketPath(m_dataFolder);
  QLocalServer::removeServer(path);
  m_server.setSocketOptions(QLocalServer::UserAccessOption);
  if (!m_server.listen(path)) return false;
  connect(&m_server, &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* peer = m_server.nextPendingConnection()) serve(peer);
  });
  return true;
}

void SingleInstance::serve(QLocalSocket* peer) {
  // Qt stops reading from a peer once this much waits unread, so a flood stays in the peer's own buffers.
  peer->setReadBufferSize(kMaxRequestBytes);
  connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
  connect(peer, &QLocalSocket::readyRead, this, [this, peer] { readRequest(peer); });
  QTimer::singleShot(kPeerDeadlineMs, peer, [peer] {
    peer->abort();
    peer->deleteLater();
  });
}

void SingleInstance::readRequest(QLocalSocket* peer) {
  if (!peer->canReadLine()) {
    if (peer->bytesAvailable() < kMaxRequestBytes) return;
    peer->abort();
    peer->deleteLater();
    return;
  }
  // One request per connection: whatever follows it is not read.
  disconnect(peer, &QLocalSocket::readyRead, this, nullptr);
  if (peer->readLine(kMaxRequestBytes + 1) != kShowRequest) {
    peer->abort();
    peer->deleteLater();
    return;
  }
  peer->write(kShownAnswer);
  peer->disconnectFromServer();
  emit showRequested();
}

QString SingleInstance::socketPath(const QString& dataFolder) {
  const QString folder = canonicalFolder(dataFolder);
  // Short, so that the whole path fits a Unix socket address (about 100 bytes).
  const QByteArray hash = QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
  const QString name = u"vantrel-" + QString::fromLatin1(hash);
#if defined(Q_OS_WIN)
  // A named pipe, which lives in no folder: the data folder in its name makes it this user's, and the server
  // admits only this user.
  return name;
#else
  const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  return QDir(isPrivateFolder(runtime) ? runtime : folder).filePath(name);
#endif
}

bool SingleInstance::askHolderToShow(const QString& dataFolder, QDeadlineTimer deadline) {
  const QString path = socketPath(dataFolder);
  do {
    QLocalSocket holder;
    holder.connectToServer(path);
    if (holder.waitForConnected(int(deadline.remainingTime()))) {
      holder.write(kShowRequest);
      QByteArray answer;
      while (!answer.endsWith('\n') && answer.size() < kMaxRequestBytes &&
             holder.waitForReadyRead(int(deadline.remainingTime()))) {
        answer += holder.read(kMaxRequestBytes - answer.size());
      }
      if (answer == kShownAnswer) return true;
    }
    // Nothing listens yet, or it dropped the request: the holder may still be starting, its event loop not running.
    QThread::msleep(kRetryPauseMs);
  } while (!deadline.hasExpired());
  return false;
}

}  // namespace vantrel
