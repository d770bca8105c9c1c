#include "recorded_work.h"

#include <QDateTime>
#include <QFileInfo>
#include <QJsonObject>

namespace vantrel::test {
namespace {

// Enough lines of one kind to see the pattern; the count tells the rest.
constexpr int kLinesPerKind = 5;

void report(QStringList& faults, const QStringList& lines, const QString& what) {
  for (qsizetype i = 0; i < std::min<qsizetype>(lines.size(), kLinesPerKind); ++i) faults << lines[i];
  if (lines.size() > kLinesPerKind) {
    faults << QStringLiteral("... and %1 more %2").arg(lines.size() - kLinesPerKind).arg(what);
  }
}

}  // namespace

QString RecordedWork::boundsOf(const QJsonObject& window) {
  const auto ms = [&window](const char* name) {
    const QString text = window.value(QLatin1String(name)).toString();
    const QDateTime instant = QDateTime::fromString(text, Qt::ISODateWithMs);
    return instant.isValid() ? QString::number(instant.toMSecsSinceEpoch()) : u'?' + text;
  };
  return ms("windowStart") + u'-' + ms("windowEnd");
}

void RecordedWork::note(const QJsonArray& offlineSessions) {
  for (const QJsonValue& item : offlineSessions) {
    const QJsonObject record = item.toObject();
    const QString localId = record.value(QStringLiteral("localId")).toString();
    for (const QJsonValue& shot : record.value(QStringLiteral("screenshots")).toArray()) {
      const QString name = QFileInfo(shot.toObject().value(QStringLiteral("filePath")).toString()).fileName();
      if (!m_screenshots.contains(name)) m_screenshots.insert(name, localId);
    }
    for (const QJsonValue& window : record.value(QStringLiteral("activities")).toArray()) {
      const QString bounds = boundsOf(window.toObject());
      if (!m_windows.contains(bounds)) m_windows.insert(bounds, localId);
    }
  }
}

void RecordedWork::noteOutbox(const QJsonObject& pendingSamples) {
  const QString where = QStringLiteral("the outbox");
  for (const QJsonValue& entry : pendingSamples.value(QStringLiteral("screenshots")).toArray()) {
    const QString name = QFileInfo(entry.toObject().value(QStringLiteral("filePath")).toString()).fileName();
    if (!m_screenshots.contains(name)) m_screenshots.insert(name, where);
    m_latestOutboxCapture = std::max(m_latestOutboxCapture, name.section(u'_', 1, 1).toLongLong());
  }
  for (const QJsonValue& entry : pendingSamples.value(QStringLiteral("windows")).toArray()) {
    const QString bounds = boundsOf(entry.toObject().value(QStringLiteral("window")).toObject());
    if (!m_windows.contains(bounds)) m_windows.insert(bounds, where);
  }
}

QStringList RecordedWork::leftIn(const QString& folder) const {
  QStringList left;
  for (auto shot = m_screenshots.cbegin(); shot != m_screenshots.cend(); ++shot) {
    const bool latest =
        shot.value() == u"the outbox" && shot.key().section(u'_', 1, 1).toLongLong() == m_latestOutboxCapture;
    if (!latest && QFileInfo::exists(folder + u'/' + shot.key())) left << shot.key();
  }
  return left;
}

QStringList RecordedWork::faultsIn(const QJsonArray& timeLogs) const {
  QHash<QString, int> shotsReceived;
  QHash<QString, int> windowsReceived;
  for (const QJsonValue& item : timeLogs) {
    const QJsonObject log = item.toObject();
    for (const QJsonValue& shot : log.value(QStringLiteral("screenshots")).toArray()) {
      ++shotsReceived[shot.toObject().value(QStringLiteral("fileName")).toString()];
    }
    for (const QJsonValue& window : log.value(QStringLiteral("activities")).toArray()) {
      ++windowsReceived[boundsOf(window.toObject())];
    }
  }

  QStringList faults;
  const auto compare = [&faults](const QHash<QString, QString>& recorded, const QHash<QString, int>& received,
                                 const QString& kind) {
    QStringList repeated;
    QStringList lost;
    QStringList unknown;
    for (auto it = received.cbegin(); it != received.cend(); ++it) {
      if (it.value() > 1) {
        repeated << QStringLiteral("%1 %2 (recorded in %3) was received %4 times")
                        .arg(kind, it.key(), recorded.value(it.key(), QStringLiteral("no record seen")))
                        .arg(it.value());
      }
      if (!recorded.contains(it.key()))
        unknown << QStringLiteral("%1 %2 was received but never seen recorded").arg(kind, it.key());
    }
    for (auto it = recorded.cbegin(); it != recorded.cend(); ++it) {
      if (!received.contains(it.key())) {
        lost << QStringLiteral("%1 %2 (recorded in %3) never reached the service").arg(kind, it.key(), it.value());
      }
    }
    report(faults, repeated, kind + QStringLiteral("s received more than once"));
    report(faults, lost, kind + QStringLiteral("s lost"));
    report(faults, unknown, kind + QStringLiteral("s never seen recorded"));
  };
  compare(m_screenshots, shotsReceived, QStringLiteral("screenshot"));
  compare(m_windows, windowsReceived, QStringLiteral("activity window"));
  return faults;
}

}  // namespace vantrel::test
