#pragma once

#include "core/error_reporting.h"

#include <QNetworkAccessManager>
#include <QString>
#include <QUrl>

#include <optional>

namespace vantrel {

// Where and how errors are reported: fixed when the app is built.
struct ErrorReportingSettings {
  QString dsn;  // empty: reports go nowhere
  QString environment = QStringLiteral("production");
  QString release;
};

// Sends each reported error as one event envelope to the ingest address that the DSN names
// (scheme://<public key>@<host>/<project id>).
class DsnErrorReporter final : public ErrorReporter {
 public:
  explicit DsnErrorReporter(ErrorReportingSettings settings);

  bool isEnabled() const { return m_endpoint.has_value(); }
  QCoro::Task<> report(QString error, QString trace) override;

  // The envelope endpoint and public key of a DSN; none when the DSN is empty or malformed.
  struct Target {
    QUrl endpoint;
    QString publicKey;
  };
  static std::optional<Target> parseDsn(const QString& dsn);

 private:
  QByteArray envelope(const QString& error, const QString& trace) const;

  ErrorReportingSettings m_settings;
  std::optional<QUrl> m_endpoint;
  QString m_publicKey;
  // Its own, not the API client's: error reporting starts before every other service and must still send when
  // the API client cannot be built or is the thing that failed.
  QNetworkAccessManager m_network;
};

}  // namespace vantrel
