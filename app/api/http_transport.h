#pragma once

#include "core/timers.h"
#include "http_client_error.h"

#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QNetworkProxy>

#include <optional>

namespace vantrel {

class ProxySignIn;

// Sends one request over the network and returns whatever status came back. Throws HttpClientError
// when no answer arrives: the connection fails, or no byte moves for the time-out.
//
// A request that the proxy refuses for want of a login waits for one (ProxySignIn) and goes again, without a
// time-out while the user is asked; it fails only when the user declines.
class HttpTransport {
 public:
  static constexpr qint64 kMaxResponseBytes = 32 * 1024 * 1024;

  HttpTransport(QNetworkAccessManager& network, ProxySignIn& proxySignIn, Timers& timers)
      : m_network(&network), m_proxySignIn(proxySignIn), m_timers(timers) {}

  QCoro::Task<HttpResponse> send(ApiRequest request, std::optional<Timers::Duration> timeout);

 private:
  QCoro::Task<HttpResponse> sendOnce(ApiRequest request, std::optional<Timers::Duration> timeout);
  // The proxy a request to `url` goes through; none when it goes straight.
  std::optional<QNetworkProxy> proxyFor(const QUrl& url) const;
  // Whether the proxy takes connections at all, asked straight, not through itself. A refusal ends the wait at once.
  QCoro::Task<bool> acceptsConnections(QNetworkProxy proxy);

  QNetworkAccessManager* m_network;
  ProxySignIn& m_proxySignIn;
  Timers& m_timers;
};

}  // namespace vantrel
