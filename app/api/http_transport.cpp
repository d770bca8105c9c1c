#include "http_transport.h"

#include "core/signal_wait.h"
#include "proxy_sign_in.h"

#include <QCoroNetworkReply>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QMimeDatabase>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTcpSocket>

#include <memory>

namespace vantrel {
namespace {

struct ReplyDeleter {
  void operator()(QNetworkReply* reply) const { reply->deleteLater(); }
};

QString contentTypeForFile(const QString& fileName) {
  const QString suffix = QFileInfo(fileName).suffix().toLower();
  if (suffix == u"png") return QStringLiteral("image/png");
  const QMimeType type = QMimeDatabase().mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
  return type.isDefault() ? QStringLiteral("application/octet-stream") : type.name();
}

QHttpMultiPart* buildMultipart(const MultipartForm& form) {
  auto multipart = std::make_unique<QHttpMultiPart>(QHttpMultiPart::FormDataType);
  for (const auto& [name, value] : form.fields) {
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentDispositionHeader, QString(u"form-data; name=\"" % name % u'"'));
    part.setBody(value.toUtf8());
    multipart->append(part);
  }
  if (!form.filePath.isEmpty()) {
    auto* file = new QFile(form.filePath, multipart.get());
    if (!file->open(QIODevice::ReadOnly)) {
      throw std::runtime_error("cannot read " + form.filePath.toStdString() + ": " + file->errorString().toStdString());
    }
    const QString fileName = QFileInfo(form.filePath).fileName();
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QString(u"form-data; name=\"" % form.fileField % u"\"; filename=\"" % fileName % u'"'));
    part.setHeader(QNetworkRequest::ContentTypeHeader, contentTypeForFile(fileName));
    part.setBodyDevice(file);
    multipart->append(part);
  }
  return multipart.release();
}

HttpClientError::Kind kindOf(QNetworkReply::NetworkError error) {
  switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
      return HttpClientError::Kind::ConnectionError;
    case QNetworkReply::ProxyAuthenticationRequiredError:
      return HttpClientError::Kind::ProxyLoginRequired;
    default:
      return HttpClientError::Kind::Unknown;
  }
}

// Long enough for a proxy on a slow company link to look its name up, then to take a connection.
constexpr auto kProxyProbeStep = std::chrono::seconds(3);

}  // namespace

std::optional<QNetworkProxy> HttpTransport::proxyFor(const QUrl& url) const {
  // The network's own factory: the app's client always has one (the desktop's settings).
  const QList<QNetworkProxy> proxies = m_network->proxyFactory()->queryProxy(QNetworkProxyQuery(url));
  if (proxies.isEmpty() || proxies.constFirst().type() == QNetworkProxy::NoProxy) return std::nullopt;
  return proxies.constFirst();
}

QCoro::Task<bool> HttpTransport::acceptsConnections(QNetworkProxy proxy) {
  QTcpSocket socket;
  socket.setProxy(QNetworkProxy::NoProxy);
  socket.connectToHost(proxy.hostName(), proxy.port());
  while (socket.state() != QAbstractSocket::ConnectedState && socket.state() != QAbstractSocket::UnconnectedState) {
    if (!co_await signalWithin(&socket, &QAbstractSocket::stateChanged, m_timers, kProxyProbeStep)) break;
  }
  co_return socket.state() == QAbstractSocket::ConnectedState;
}

QCoro::Task<HttpResponse> HttpTransport::send(ApiRequest request, std::optional<Timers::Duration> timeout) {
  while (true) {
    const quint64 sentWith = m_proxySignIn.loginsGiven();
    std::optional<HttpClientError> refused;
    try {
      HttpResponse response = co_await sendOnce(request, timeout);
      m_proxySignIn.requestCameBack(sentWith);
      co_return response;
    } catch (const HttpClientError& error) {
      if (error.kind() != HttpClientError::Kind::ProxyLoginRequired || !error.proxy()) {
        m_proxySignIn.requestCameBack(sentWith);
        throw;
      }
      refused = error;
    }
    // Outside the catch: a coroutine cannot wait inside one.
    if (!co_await m_proxySignIn.waitForLogin(*refused->proxy(), sentWith)) throw *refused;
  }
}

QCoro::Task<HttpResponse> HttpTransport::sendOnce(ApiRequest request, std::optional<Timers::Duration> timeout) {
  QNetworkRequest networkRequest(request.url);
  for (const auto& [name, value] : request.headers) networkRequest.setRawHeader(name.toUtf8(), value.toUtf8());

  std::unique_ptr<QNetworkReply, ReplyDeleter> reply;
  bool hasBody = false;
  if (request.formBody) {
    QHttpMultiPart* multipart = buildMultipart(*request.formBody);
    // The form's boundary decides the content type, whatever the caller's map said.
    networkRequest.setHeader(QNetworkRequest::ContentTypeHeader,
                             QByteArray(QByteArray("multipart/form-data; boundary=") + multipart->boundary()));
    reply.reset(m_network->post(networkRequest, multipart));
    multipart->setParent(reply.get());
    hasBody = true;
  } else if (request.jsonBody) {
    const std::string body = request.jsonBody->dump(-1, ' ', false, Json::error_handler_t::replace);
    reply.reset(
        m_network->sendCustomRequest(networkRequest, request.method, QByteArray(body.data(), qsizetype(body.size()))));
    hasBody = true;
  } else {
    reply.reset(m_network->sendCustomRequest(networkRequest, request.method));
  }

  // Aborts when no byte has moved for the time-out; each progress signal starts the wait again.
  bool uploadDone = !hasBody;
  std::optional<HttpClientError::Kind> timedOut;
  bool tooLarge = false;
  std::unique_ptr<TimerHandle> watchdog;
  QNetworkReply* raw = reply.get();
  auto restartWatchdog = [&] {
    if (!timeout) return;
    watchdog = m_timers.singleShot(*timeout, [&, raw] {
      timedOut = uploadDone ? HttpClientError::Kind::ReceiveTimeout : HttpClientError::Kind::SendTimeout;
      raw->abort();
    });
  };
  restartWatchdog();
  QObject::connect(raw, &QNetworkReply::uploadProgress, raw, [&](qint64 sent, qint64 total) {
    if (total > 0 && sent >= total) uploadDone = true;
    restartWatchdog();
  });
  QObject::connect(raw, &QNetworkReply::downloadProgress, raw, [&, raw](qint64 received, qint64) {
    uploadDone = true;
    if (received > kMaxResponseBytes) {
      tooLarge = true;
      raw->abort();
    }
    restartWatchdog();
  });

  co_await raw;
  watchdog.reset();
  QObject::disconnect(raw, nullptr, nullptr, nullptr);

  if (timedOut) {
    const QString what = *timedOut == HttpClientError::Kind::SendTimeout ? QStringLiteral("send the request")
                                                                         : QStringLiteral("receive a response");
    throw HttpClientError(
        *timedOut,
        u"The request took longer than " % QString::number(timeout->count() / 1000) % u" seconds to " % what % u'.',
        std::move(request));
  }
  if (tooLarge) {
    throw HttpClientError(HttpClientError::Kind::Unknown, QStringLiteral("The response body is too large."),
                          std::move(request));
  }
  // Before the status: a proxy's 407 carries one, and is no answer of the service's.
  if (raw->error() == QNetworkReply::ProxyAuthenticationRequiredError) {
    if (const auto proxy = proxyFor(request.url)) {
      throw HttpClientError(HttpClientError::Kind::ProxyLoginRequired, u"The proxy failed: " % raw->errorString(),
                            std::move(request), std::nullopt, ProxySignIn::nameOf(*proxy));
    }
  }
  const QVariant status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  if (!status.isValid()) {
    const HttpClientError::Kind kind = kindOf(raw->error());
    const QString message = u"The connection failed: " % raw->errorString();
    // Through a proxy, Qt's error does not tell which hop failed (a service refusing the proxy's tunnel reads as a
    // refused connection, a proxy refusing ours as an unknown error): the proxy itself is asked.
    if (const auto proxy = proxyFor(request.url); proxy && !co_await acceptsConnections(*proxy)) {
      throw HttpClientError(kind, message, std::move(request), std::nullopt, ProxySignIn::nameOf(*proxy));
    }
    throw HttpClientError(kind, message, std::move(request));
  }
  HttpResponse response;
  response.status = status.toInt();
  response.statusMessage = QString::fromUtf8(raw->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray());
  const QByteArray body = raw->readAll();
  if (!body.isEmpty()) response.body = body;
  response.finalUrl = raw->url();
  co_return response;
}

}  // namespace vantrel
