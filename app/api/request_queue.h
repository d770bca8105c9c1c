#pragma once

#include "http_client_error.h"

#include <QCoroTask>
#include <QPromise>

#include <functional>
#include <memory>
#include <vector>

namespace vantrel {

// Requests that met a 401 while a refresh was running, waiting to be sent again with the new token.
class RequestQueue {
 public:
  using Sender = std::function<QCoro::Task<HttpResponse>(ApiRequest)>;

  // Waits until the request has been sent again (its response) or failed (its error).
  QCoro::Task<HttpResponse> enqueue(ApiRequest request);
  // Sends every waiting request again, one after the other, with the token.
  QCoro::Task<> process(QString token, Sender send);
  void failAll(const HttpClientError& error);

  bool isEmpty() const { return m_entries.empty(); }

 private:
  struct Entry {
    ApiRequest request;
    std::shared_ptr<QPromise<HttpResponse>> completion;
  };
  std::vector<Entry> m_entries;
};

}  // namespace vantrel
