#include "dsn_error_reporter.h"

#include "core/date_time_forms.h"
#include "core/json_fields.h"
#include "core/logger.h"
#include "system_proxy.h"

#include <QCoroNetworkReply>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QUuid>

#include <memory>

namespace vantrel {
namespace {

constexpr int kReportTimeoutMs = 10000;

std::string eventId() {
  return QUuid::createUuid().toString(QUuid::Id128).toStdString();
}

}  // namespace

DsnErrorReporter::DsnErrorReporter(ErrorReportingSettings settings) : m_settings(std::move(settings)) {
  // The reports take the way the app's requests take. A proxy that wants a login is not asked on their behalf: a
  // report is no reason to put a question to the user, and one that cannot go is dropped like any other.
  m_network.setProxyFactory(new SystemProxy);
  if (auto target = parseDsn(m_settings.dsn)) {
    m_endpoint = target->endpoint;
    m_publicKey = target->publicKey;
  } else if (!m_settings.dsn.isEmpty()) {
    log(QString(), QStringLiteral("error reporting is off: the DSN is not of the form scheme://key@host/project"));
  }
}

std::optional<DsnErrorReporter::Target> DsnErrorReporter::parseDsn(const QString& dsn) {
  static const QRegularExpression hexKey(QStringLiteral("^[0-9a-fA-F]{32}$"));
  static const QRegularExpression projectPath(QStringLiteral("^(/.*)?/([0-9]+)/?$"));
  const QUrl url(dsn, QUrl::StrictMode);
  if (dsn.isEmpty() || !url.isValid() || (url.scheme() != u"https" && url.scheme() != u"http") ||
      url.host().isEmpty() || !hexKey.match(url.userName()).hasMatch()) {
    return std::nullopt;
  }
  const auto project = projectPath.match(url.path());
  if (!project.hasMatch()) return std::nullopt;

  QUrl endpoint;
  endpoint.setScheme(url.scheme());
  endpoint.setHost(url.host());
  endpoint.setPort(url.port());
  endpoint.setPath(project.captured(1) % u"/api/" % project.captured(2) % u"/envelope/");
  return Target{endpoint, url.userName()};
}

QByteArray DsnErrorReporter::envelope(const QString& error, const QString& trace) const {
  const std::string id = eventId();
  const QDateTime now = QDateTime::currentDateTimeUtc();
  const Json header = {
      {"event_id", id}, {"sent_at", DateTimeForms::utc(now).toStdString()}, {"dsn", m_settings.dsn.toStdString()}};
  const Json event = {
      {"event_id", id},
      {"timestamp", DateTimeForms::utc(now).toStdString()},
      {"platform", "native"},
      {"level", "error"},
      {"environment", m_settings.environment.toStdString()},
      {"release", m_settings.release.toStdString()},
      {"exception", {{"values", Json::array({{{"type", "Error"}, {"value", error.toStdString()}}})}}},
      {"extra", {{"origin", trace.toStdString()}}},
  };
  const std::string payload = event.dump(-1, ' ', false, Json::error_handler_t::replace);
  const Json itemHeader = {{"type", "event"}, {"length", payload.size()}};
  const std::string text = header.dump() + "\n" + itemHeader.dump() + "\n" + payload + "\n";
  return QByteArray(text.data(), qsizetype(text.size()));
}

QCoro::Task<> DsnErrorReporter::report(QString error, QString trace) {
  if (!m_endpoint) co_return;
  QNetworkRequest request(*m_endpoint);
  request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-sentry-envelope"));
  request.setRawHeader("X-Sentry-Auth", "Sentry sentry_version=7, sentry_client=vantrel-desktop/" +
                                            m_settings.release.toUtf8() + ", sentry_key=" + m_publicKey.toUtf8());
  request.setTransferTimeout(kReportTimeoutMs);
  std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(m_network.post(request, envelope(error, trace)),
                                                                 [](QNetworkReply* r) { r->deleteLater(); });
  co_await reply.get();
}

}  // namespace vantrel
