#pragma once

#include "core/timers.h"
#include "http_client_error.h"

#include <QCoroTask>
#include <QNetworkAccessManager>

#include <optional>

namespace vantrel {

// Sends one request over the network and returns whatever status came back. Throws HttpClientError
// when no answer arrives: the connection fails, or no byte moves for the time-out.
class HttpTransport {
 public:
  static constexpr qint64 kMaxResponseBytes = 32 * 1024 * 1024;

  HttpTransport(QNetworkAccessManager& network, Timers& timers) : m_network(&network), m_timers(timers) {}

  QCoro::Task<HttpResponse> send(ApiRequest request, std::optional<Timers::Duration> timeout);

 private:
  QNetworkAccessManager* m_network;
  Timers& m_timers;
};

}  // namespace vantrel
