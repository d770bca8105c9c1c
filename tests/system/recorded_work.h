#pragma once

#include <QHash>
#include <QJsonArray>
#include <QString>
#include <QStringList>

namespace vantrel::test {

// What vantrel_desktop was seen to record offline, gathered over every read of its stored session records. A record
// leaves the store once it has been replayed, so each read adds what the records hold then, and nothing is taken
// away: whatever the program once recorded must reach the service.
class RecordedWork {
 public:
  // Notes the screenshots (by file name) and activity windows (by their bounds) of every record.
  void note(const QJsonArray& offlineSessions);
  qsizetype screenshots() const { return m_screenshots.size(); }
  qsizetype windows() const { return m_windows.size(); }
  // The recorded screenshot files still in `folder`: a replayed record's files are deleted.
  QStringList leftIn(const QString& folder) const;

  // The service's time logs against what was recorded, one line per fault: a screenshot or an activity window
  // received more than once, recorded but never received, or received but never recorded. Empty when all agree.
  QStringList faultsIn(const QJsonArray& timeLogs) const;

 private:
  // A window's bounds as one key, in milliseconds since the epoch, whatever form of date-time carried them.
  static QString boundsOf(const QJsonObject& window);

  QHash<QString, QString> m_screenshots;  // file name -> localId of the record it was first seen in
  QHash<QString, QString> m_windows;      // bounds -> localId
};

}  // namespace vantrel::test
