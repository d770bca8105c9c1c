#pragma once

#include "session_record.h"

#include <QByteArray>
#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace vantrel {

class Clock;
class StorageService;

// The sessions recorded without the service, under "offline_sessions" as one JSON array in the order they began. The
// app keeps one store, shared by the recording and the replay; every operation reads the stored value, changes it and
// writes it back whole.
//
// Reading and writing the whole list would cost the UI thread milliseconds per tick once many sessions wait: the
// store keeps what it last read or wrote, decoded, and each record's encoding, for as long as the stored value is
// still that very text. A sign-in of another account exchanges the value under it (work is held per account), and
// the next read then reads afresh.
//
// A stored value that cannot be read is not overwritten: it would take every session in it along. At the next write
// it is moved aside under "offline_sessions_unreadable" (logged), and the store goes on from an empty list; a value
// in which only some records cannot be read sets those aside, as an array of their own, and keeps the others.
class OfflineSessionStore {
 public:
  static inline const QString kKey = QStringLiteral("offline_sessions");
  static inline const QString kUnreadableKey = QStringLiteral("offline_sessions_unreadable");

  OfflineSessionStore(StorageService& storage, const Clock& clock) : m_storage(storage), m_clock(clock) {}

  QList<SessionRecord> loadAll() const;
  // Each write gives whether the preferences file holding it was written.
  // Replaces the first record with the same localId, or appends it.
  QCoro::Task<bool> upsert(SessionRecord record);
  QCoro::Task<bool> remove(QString localId);
  // The records waiting for a replay ("pendingSync", or "syncing" when a replay was cut short), in stored order.
  QList<SessionRecord> pending() const;
  bool hasPending() const { return !pending().isEmpty(); }
  // A "recording" record outlived its session (the app was quit or killed): it waits for a replay from now on.
  QCoro::Task<> markRecordingAsPending();

 private:
  struct Stored {
    QList<SessionRecord> records;
    // The stored text when it could not be read; the records that could not be, as an array, when only some.
    std::optional<QString> unreadable;
  };
  Stored read() const;
  static void giveEveryRecordItsOwnId(QList<SessionRecord>& records);
  // `changed`: the ids whose records differ from the ones read; the others' encodings are reused.
  QCoro::Task<bool> write(std::optional<QString> unreadable, QList<SessionRecord> records, QSet<QString> changed);
  QString encode(const QList<SessionRecord>& records, const QSet<QString>& changed) const;

  struct Decoded {
    QString text;  // shares its data with the stored value while nothing else has written the key
    QList<SessionRecord> records;
    QHash<QString, QByteArray> encoded;  // by localId
  };

  StorageService& m_storage;
  const Clock& m_clock;
  mutable std::optional<Decoded> m_decoded;
};

}  // namespace vantrel
