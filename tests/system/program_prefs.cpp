#include "program_prefs.h"

#include <QFile>
#include <QJsonDocument>

namespace vantrel::test {

ProgramPrefs::ProgramPrefs(const QString& home)
    : m_path(home + QStringLiteral("/data/Vantrel/Vantrel/vantrel_prefs.json")) {}

std::optional<QJsonObject> ProgramPrefs::read(QString* error) const {
  QFile file(m_path);
  if (!file.open(QIODevice::ReadOnly)) {
    if (error) *error = m_path + QStringLiteral(": ") + file.errorString();
    return std::nullopt;
  }
  QJsonParseError parse;
  const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parse);
  if (!document.isObject()) {
    if (error) *error = m_path + QStringLiteral(" is not a JSON object: ") + parse.errorString();
    return std::nullopt;
  }
  return document.object();
}

bool ProgramPrefs::contains(const QJsonObject& file, const QString& key) {
  return file.contains(QStringLiteral("vantrel.") + key);
}

std::optional<QJsonArray> ProgramPrefs::offlineSessions(const QJsonObject& file, QString* error) {
  const QJsonValue stored = file.value(QStringLiteral("vantrel.offline_sessions"));
  if (stored.isUndefined() || stored.toString() == u"") return QJsonArray();
  QJsonParseError parse;
  const QJsonDocument document = QJsonDocument::fromJson(stored.toString().toUtf8(), &parse);
  if (!stored.isString() || !document.isArray()) {
    if (error) *error = QStringLiteral("offline_sessions is not the JSON text of an array: ") + parse.errorString();
    return std::nullopt;
  }
  return document.array();
}

std::optional<QJsonObject> ProgramPrefs::liveSession(const QJsonObject& file) {
  const QJsonDocument document =
      QJsonDocument::fromJson(file.value(QStringLiteral("vantrel.live_session")).toString().toUtf8());
  if (!document.isObject()) return std::nullopt;
  return document.object();
}

std::optional<QJsonObject> ProgramPrefs::pendingSamples(const QJsonObject& file, QString* error) {
  const QJsonValue stored = file.value(QStringLiteral("vantrel.pending_samples"));
  if (stored.isUndefined() || stored.toString() == u"") return QJsonObject();
  QJsonParseError parse;
  const QJsonDocument document = QJsonDocument::fromJson(stored.toString().toUtf8(), &parse);
  if (!stored.isString() || !document.isObject()) {
    if (error) *error = QStringLiteral("pending_samples is not the JSON text of an object: ") + parse.errorString();
    return std::nullopt;
  }
  return document.object();
}

}  // namespace vantrel::test
