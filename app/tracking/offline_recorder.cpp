#include "offline_recorder.h"

#include "core/clock.h"
#include "device_timezone.h"
#include "offline_session_store.h"

#include <QPointer>
#include <QSet>

namespace vantrel {

OfflineRecorder::OfflineRecorder(OfflineSessionStore& store, DeviceTimezone& timezone, const Clock& clock,
                                 QObject* parent)
    : QObject(parent), m_store(store), m_timezone(timezone), m_clock(clock) {}

void OfflineRecorder::begin(const Project& project) {
  m_record = newRecord(project);
  m_endedProject.reset();
}

bool OfflineRecorder::reopenEnded() {
  if (!m_endedProject) return false;
  m_record = newRecord(*std::exchange(m_endedProject, std::nullopt));
  return true;
}

QCoro::Task<> OfflineRecorder::save() {
  if (m_record) co_await write(*m_record);
}

QCoro::Task<> OfflineRecorder::recordWindow(ActivityWindow window) {
  if (!m_record) co_return;
  m_record->activities << window;
  co_await write(*m_record);
}

QCoro::Task<> OfflineRecorder::recordScreenshots(QStringList files, QDateTime capturedAt,
                                                 std::optional<QString> activeApp) {
  if (!m_record) co_return;
  const QString timezone = m_timezone.resolveTimezone();
  for (qsizetype j = 0; j < files.size(); ++j) {
    ScreenshotRecord screenshot;
    screenshot.filePath = files[j];
    screenshot.capturedAt = capturedAt;
    screenshot.activeApp = activeApp;
    screenshot.timezone = timezone;
    screenshot.monitorIndex = j;
    screenshot.monitorCount = files.size();
    m_record->screenshots << std::move(screenshot);
  }
  co_await write(*m_record);
}

QCoro::Task<> OfflineRecorder::end(qint64 elapsedSeconds) {
  if (!m_record) co_return;
  SessionRecord ended = *std::exchange(m_record, std::nullopt);
  ended.endedAt = m_clock.now();
  ended.elapsedSeconds = elapsedSeconds;
  ended.status = SessionRecord::kPendingSync;
  Project project;
  project.id = ended.projectId;
  project.name = ended.projectName;
  m_endedProject = project;
  co_await write(std::move(ended));
}

QCoro::Task<> OfflineRecorder::write(SessionRecord record) {
  const QPointer<OfflineRecorder> self(this);
  const bool written = co_await m_store.upsert(std::move(record));
  if (!self || written == !m_writeFailed) co_return;
  m_writeFailed = !written;
  emit changed();
}

SessionRecord OfflineRecorder::newRecord(const Project& project) const {
  SessionRecord record;
  const QDateTime now = m_clock.now();
  // Two records never share an id, even when made within one clock reading: the second would replace the first.
  QSet<QString> taken;
  for (const SessionRecord& kept : m_store.loadAll()) taken.insert(kept.localId);
  qint64 micros = now.toMSecsSinceEpoch() * 1000;
  while (taken.contains(u"local_" % QString::number(micros))) ++micros;
  record.localId = u"local_" % QString::number(micros);
  record.projectId = project.id.value_or(QString());
  record.projectName = project.name;
  record.startedAt = now;
  record.status = SessionRecord::kRecording;
  return record;
}

}  // namespace vantrel
