#pragma once

#include "activity_window.h"
#include "project.h"
#include "session_record.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QStringList>

#include <optional>

namespace vantrel {

class Clock;
class DeviceTimezone;
class OfflineSessionStore;

// The session kept on this computer while the service cannot be reached: its record in the app's one
// OfflineSessionStore, written at every change, and handed to the replay once the session ends.
class OfflineRecorder : public QObject {
  Q_OBJECT

 public:
  OfflineRecorder(OfflineSessionStore& store, DeviceTimezone& timezone, const Clock& clock, QObject* parent = nullptr);

  bool isRecording() const { return m_record.has_value(); }
  // The running session's record; none while nothing is recorded here.
  const std::optional<SessionRecord>& record() const { return m_record; }
  // The last write of the record failed: what was recorded since is held only in memory until a write succeeds.
  bool writeFailed() const { return m_writeFailed; }

  // A new record for the project, in memory; save() writes it.
  void begin(const Project& project);
  // The session that just ended goes on (Resume on the day complete card) in a record of its own: the ended one may
  // be on its way to the service already. False when the session that ended was not recorded here.
  bool reopenEnded();
  // The ended session was submitted: a later session is a new one.
  void forgetEnded() { m_endedProject.reset(); }

  QCoro::Task<> save();
  QCoro::Task<> recordWindow(ActivityWindow window);
  // One write for the whole capture: a kill leaves all of its files recorded, or none (the next purge takes those).
  QCoro::Task<> recordScreenshots(QStringList files, QDateTime capturedAt, std::optional<QString> activeApp);
  // The session ended: its record waits for the replay from now on.
  QCoro::Task<> end(qint64 elapsedSeconds);

 signals:
  void changed();

 private:
  SessionRecord newRecord(const Project& project) const;
  QCoro::Task<> write(SessionRecord record);

  OfflineSessionStore& m_store;
  DeviceTimezone& m_timezone;
  const Clock& m_clock;
  std::optional<SessionRecord> m_record;
  // The project of the session that just ended, while it may still be reopened.
  std::optional<Project> m_endedProject;
  bool m_writeFailed = false;
};

}  // namespace vantrel
