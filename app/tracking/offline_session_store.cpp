#include "offline_session_store.h"

#include "core/clock.h"
#include "core/logger.h"
#include "shell/storage_service.h"

#include <QSet>

namespace vantrel {
namespace {

const QString kTag = QStringLiteral("OfflineSessionStore");

}  // namespace

OfflineSessionStore::Stored OfflineSessionStore::read() const {
  Stored stored;
  const auto text = m_storage.getString(kKey);
  if (!text || text->isEmpty()) return stored;
  try {
    const Json array = JsonFields::parse(text->toUtf8());
    if (!array.is_array()) throw JsonReadError(std::string("expected an array, got ") + array.type_name());
    const QDateTime now = m_clock.now();
    for (const Json& element : array) stored.records.append(SessionRecord::fromJson(element, now));
  } catch (const JsonReadError& error) {
    // The reader's errors name keys and types only; the stored text itself stays out of the log.
    log(kTag, u"offline sessions decode failed: " % QString::fromUtf8(error.what()));
    stored.records.clear();
    stored.unreadable = *text;
  }
  return stored;
}

QList<SessionRecord> OfflineSessionStore::loadAll() const {
  return read().records;
}

QCoro::Task<> OfflineSessionStore::saveAll(QList<SessionRecord> records) {
  const std::optional<QString> unreadable = read().unreadable;
  co_await write(unreadable, std::move(records));
}

QCoro::Task<> OfflineSessionStore::write(std::optional<QString> unreadable, QList<SessionRecord> records) {
  Json array = Json::array();
  for (const SessionRecord& record : records) array.push_back(record.toJson());
  QList<PreferencesStore::Change> changes{{kKey, QString::fromStdString(array.dump())}};
  // Sessions that could not be read are still someone's work: they go aside, never under the new list.
  if (unreadable) {
    QString aside = kUnreadableKey;
    if (m_storage.containsKey(aside)) aside += u'_' % QString::number(m_clock.now().toMSecsSinceEpoch());
    changes.append({aside, *unreadable});
    log(kTag, u"unreadable offline sessions kept under " % aside);
  }
  co_await m_storage.write(std::move(changes));
}

QCoro::Task<> OfflineSessionStore::upsert(SessionRecord record) {
  Stored stored = read();
  QList<SessionRecord> records = stored.records;
  const auto same = std::find_if(records.begin(), records.end(),
                                 [&record](const SessionRecord& kept) { return kept.localId == record.localId; });
  if (same != records.end()) {
    *same = std::move(record);
  } else {
    records.append(std::move(record));
  }
  co_await write(stored.unreadable, std::move(records));
}

QCoro::Task<> OfflineSessionStore::remove(QString localId) {
  Stored stored = read();
  QList<SessionRecord> records = stored.records;
  records.removeIf([&localId](const SessionRecord& record) { return record.localId == localId; });
  co_await write(stored.unreadable, std::move(records));
}

QList<SessionRecord> OfflineSessionStore::pending() const {
  QList<SessionRecord> waiting;
  for (const SessionRecord& record : loadAll()) {
    if (record.status == SessionRecord::kPendingSync || record.status == SessionRecord::kSyncing) waiting << record;
  }
  return waiting;
}

QCoro::Task<> OfflineSessionStore::markRecordingAsPending() {
  Stored stored = read();
  QList<SessionRecord> records = stored.records;
  bool changed = false;
  for (SessionRecord& record : records) {
    if (record.status != SessionRecord::kRecording) continue;
    record.status = SessionRecord::kPendingSync;
    if (!record.endedAt) record.endedAt = m_clock.now();
    changed = true;
  }
  if (changed) co_await write(stored.unreadable, std::move(records));
}

QSet<QString> OfflineSessionStore::unuploadedFiles() const {
  QSet<QString> files;
  for (const SessionRecord& record : loadAll()) {
    for (const ScreenshotRecord& screenshot : record.screenshots) {
      if (!screenshot.uploaded) files.insert(screenshot.filePath);
    }
  }
  return files;
}

}  // namespace vantrel
