#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace vantrel::test {

// The preferences file of vantrel_desktop run by DesktopProgram in a home folder, read as the program left it and
// never written. The file is one JSON object; its keys carry the "vantrel." prefix and the structured values are
// JSON text. The program replaces the file whole by a rename, so a read sees one complete version.
class ProgramPrefs {
 public:
  explicit ProgramPrefs(const QString& home);

  // Where the program keeps it: its application data folder ($XDG_DATA_HOME/<organisation>/<application>) under the
  // home folder that DesktopProgram gives it.
  QString path() const { return m_path; }
  // The whole file; none while it is missing or unreadable (the error says which).
  std::optional<QJsonObject> read(QString* error = nullptr) const;
  // Whether `file` holds a value under `key` (given without the prefix).
  static bool contains(const QJsonObject& file, const QString& key);
  // The stored offline session records, oldest first: empty when none are stored, none (the error says why) when the
  // stored text is not a JSON array.
  static std::optional<QJsonArray> offlineSessions(const QJsonObject& file, QString* error = nullptr);
  // The running session's live record ({"timeLogId", ..., "elapsedSeconds", "savedAt"}); none while none is stored
  // or when the stored text is not a JSON object.
  static std::optional<QJsonObject> liveSession(const QJsonObject& file);
  // What the outbox holds ({"windows": [...], "screenshots": [...], "closings": [...]}): empty when nothing waits,
  // none (the error says why) when the stored text is not a JSON object.
  static std::optional<QJsonObject> pendingSamples(const QJsonObject& file, QString* error = nullptr);

 private:
  QString m_path;
};

}  // namespace vantrel::test
