#pragma once

#include <QHash>
#include <QJsonArray>
#include <QString>
#include <QStringList>

namespace vantrel::test {

// What vantrel_desktop was seen to record, gathered over every read of its stored session records and of its outbox.
// A record leaves the store once it has been replayed, and a sample the outbox once the service has it, so each read
// adds what they hold then, and nothing is taken away: whatever the program once recorded must reach the service.
class RecordedWork {
 public:
  // Notes the screenshots (by file name) and activity windows (by their bounds) of every record.
  void note(const QJsonArray& offlineSessions);
  // Notes the screenshots and activity windows waiting in the outbox of an online session.
  void noteOutbox(const QJsonObject& pendingSamples);
  qsizetype screenshots() const { return m_screenshots.size(); }
  qsizetype windows() const { return m_windows.size(); }
  // The recorded screenshot files still in `folder`: a replayed record's files are deleted, and so is an online
  // session's once the service has it, except its latest capture's, which the home screen shows.
  QStringList leftIn(const QString& folder) const;

  // The service's time logs against what was recorded, one line per fault: a screenshot or an activity window
  // received more than once, recorded but never received, or received but never recorded. Empty when all agree.
  QStringList faultsIn(const QJsonArray& timeLogs) const;

 private:
  // A window's bounds as one key, in milliseconds since the epoch, whatever form of date-time carried them.
  static QString boundsOf(const QJsonObject& window);

  QHash<QString, QString> m_screenshots;  // file name -> where it was first seen (a record's localId, the outbox)
  QHash<QString, QString> m_windows;      // bounds -> where
  // The capture time in a file name ("screenshot_<ms>_mon0.png") of the latest screenshot seen in the outbox.
  qint64 m_latestOutboxCapture = -1;
};

}  // namespace vantrel::test
