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
  if (m_decoded && text->isSharedWith(m_decoded->text)) {
    stored.records = m_decoded->records;
    return stored;
  }
  m_decoded.reset();
  Json array;
  try {
    array = JsonFields::parse(text->toUtf8());
    if (!array.is_array()) throw JsonReadError(std::string("expected an array, got ") + array.type_name());
  } catch (const JsonReadError& error) {
    // The reader's errors name keys and types only; the stored text itself stays out of the log.
    log(kTag, u"offline sessions decode failed: " % QString::fromUtf8(error.what()));
    stored.unreadable = *text;
    return stored;
  }
  // One record that cannot be read goes aside on its own: the others are someone's work too, and replay.
  const QDateTime now = m_clock.now();
  Json unreadable = Json::array();
  for (const Json& element : array) {
    try {
      stored.records.append(SessionRecord::fromJson(element, now));
    } catch (const JsonReadError& error) {
      log(kTag, u"offline sessions decode failed: " % QString::fromUtf8(error.what()));
      unreadable.push_back(element);
    }
  }
  giveEveryRecordItsOwnId(stored.records);
  if (!unreadable.empty()) {
    stored.unreadable = QString::fromStdString(unreadable.dump(-1, ' ', false, Json::error_handler_t::replace));
  } else {
    m_decoded = Decoded{*text, stored.records, {}};
  }
  return stored;
}

void OfflineSessionStore::giveEveryRecordItsOwnId(QList<SessionRecord>& records) {
  // A value written by hand or by an older version may hold records without an id, or two under one: the replay
  // removes a record by its id, so two under one would go as one. Each such record gets an id none holds, the same at
  // every read of the same value, and kept from the next write on.
  QSet<QString> taken;
  for (const SessionRecord& record : records) taken.insert(record.localId);
  QSet<QString> seen;
  int next = 1;
  for (SessionRecord& record : records) {
    if (!record.localId.isEmpty() && !seen.contains(record.localId)) {
      seen.insert(record.localId);
      continue;
    }
    while (taken.contains(u"local_unnamed_" % QString::number(next))) ++next;
    record.localId = u"local_unnamed_" % QString::number(next);
    taken.insert(record.localId);
    seen.insert(record.localId);
  }
}

QList<SessionRecord> OfflineSessionStore::loadAll() const {
  return read().records;
}

QString OfflineSessionStore::encode(const QList<SessionRecord>& records, const QSet<QString>& changed) const {
  QHash<QString, QByteArray> kept = m_decoded ? m_decoded->encoded : QHash<QString, QByteArray>();
  QHash<QString, QByteArray> encoded;
  QByteArray text;
  // One allocation for the whole list: it is rewritten at every tick.
  text.reserve(m_decoded ? m_decoded->text.size() + 4096 : 4096);
  text += '[';
  for (const SessionRecord& record : records) {
    // An id met twice (a value written by hand) has no one encoding to reuse.
    if (encoded.contains(record.localId)) {
      text += QByteArray::fromStdString(record.toJson().dump()) + ',';
      continue;
    }
    auto found = kept.constFind(record.localId);
    const QByteArray one = found != kept.constEnd() && !changed.contains(record.localId)
                               ? *found
                               : QByteArray::fromStdString(record.toJson().dump());
    encoded.insert(record.localId, one);
    text += one;
    text += ',';
  }
  if (text.size() > 1) text.chop(1);
  text += ']';
  m_decoded = Decoded{QString::fromUtf8(text), records, std::move(encoded)};
  return m_decoded->text;
}

QCoro::Task<bool> OfflineSessionStore::write(std::optional<QString> unreadable, QList<SessionRecord> records,
                                             QSet<QString> changed) {
  QList<PreferencesStore::Change> changes{{kKey, encode(records, changed)}};
  // Sessions that could not be read are still someone's work: they go aside, never under the new list.
  if (unreadable) {
    QString aside = kUnreadableKey;
    if (m_storage.containsKey(aside)) aside += u'_' % QString::number(m_clock.now().toMSecsSinceEpoch());
    changes.append({aside, *unreadable});
    log(kTag, u"unreadable offline sessions kept under " % aside);
  }
  co_return co_await m_storage.write(std::move(changes));
}

QCoro::Task<bool> OfflineSessionStore::upsert(SessionRecord record) {
  Stored stored = read();
  QList<SessionRecord> records = stored.records;
  const auto same = std::find_if(records.begin(), records.end(),
                                 [&record](const SessionRecord& kept) { return kept.localId == record.localId; });
  const QSet<QString> changed{record.localId};
  if (same != records.end()) {
    *same = std::move(record);
  } else {
    records.append(std::move(record));
  }
  co_return co_await write(stored.unreadable, std::move(records), changed);
}

QCoro::Task<bool> OfflineSessionStore::remove(QString localId) {
  Stored stored = read();
  QList<SessionRecord> records = stored.records;
  records.removeIf([&localId](const SessionRecord& record) { return record.localId == localId; });
  const QSet<QString> unchanged;
  co_return co_await write(stored.unreadable, std::move(records), unchanged);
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
  QSet<QString> changed;
  for (SessionRecord& record : records) {
    if (record.status != SessionRecord::kRecording) continue;
    record.status = SessionRecord::kPendingSync;
    if (!record.endedAt) record.endedAt = m_clock.now();
    changed.insert(record.localId);
  }
  if (!changed.isEmpty()) co_await write(stored.unreadable, std::move(records), changed);
}

}  // namespace vantrel
