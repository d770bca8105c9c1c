#pragma once

#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>

class QLocalSocket;

namespace vantrel {

// One running program per data folder: two processes writing one preferences file lose each other's writes.
//
// The first start holds a lock file in the data folder for as long as it runs and listens on a local socket of
// the user's own; a later start finds the lock held and asks the holder, through that socket, to bring its window
// forward. A lock left by a killed process names a process that no longer runs, and the next start takes it over.
class SingleInstance : public QObject {
  Q_OBJECT

 public:
  enum class Claim {
    Won,     // this process is the one instance
    Held,    // a running process holds the folder
    Failed,  // the folder or its lock file cannot be made
  };

  // What a later start sends, and what the holder answers once it has taken the request.
  static constexpr char kShowRequest[] = "show\n";
  static constexpr char kShownAnswer[] = "ok\n";
  // Past this, or past the deadline, a peer is not one of ours and is dropped unanswered.
  static constexpr qint64 kMaxRequestBytes = 16;
  static constexpr int kPeerDeadlineMs = 1000;

  explicit SingleInstance(QString dataFolder);

  // Creates the data folder when it is missing (readable by the user only) and tries the lock once.
  Claim claim();
  QString lockFilePath() const { return m_lock.fileName(); }

  // Once the claim is won: answers later starts' requests, emitting showRequested() for each. The socket file a
  // killed holder left behind is removed first; only the lock's holder may do that. False when it cannot listen.
  bool listen();
  QString errorString() const { return m_server.errorString(); }

  // The socket's path: in the user's runtime folder when that is private to the user, else in the data folder
  // itself, and named after the data folder so that each folder has its own.
  static QString socketPath(const QString& dataFolder);

  // From a later start: asks the holder of `dataFolder` to show its window, trying again while the holder is still
  // starting. True once it answered, false when it did not before `deadline`.
  static bool askHolderToShow(const QString& dataFolder, QDeadlineTimer deadline);

 signals:
  void showRequested();

 private:
  void serve(QLocalSocket* peer);
  void readRequest(QLocalSocket* peer);

  QString m_dataFolder;
  QLockFile m_lock;
  QLocalServer m_server;
};

}  // namespace vantrel
