#include "request_queue.h"

#include "core/error_reporting.h"
#include "core/logger.h"

#include <QCoroFuture>

namespace vantrel {

QCoro::Task<HttpResponse> RequestQueue::enqueue(ApiRequest request) {
  log(QString(), u"Queueing request to: " % request.url.toString());
  auto completion = std::make_shared<QPromise<HttpResponse>>();
  completion->start();
  QFuture<HttpResponse> done = completion->future();
  m_entries.push_back({std::move(request), completion});
  log(QString(), u"Queue length: " % QString::number(m_entries.size()));
  co_return co_await done;
}

QCoro::Task<> RequestQueue::process(QString token, Sender send) {
  log(QString(), u"Processing queue with " % QString::number(m_entries.size()) % u" requests");
  // Requests queued from here on wait for the next refresh.
  std::vector<Entry> entries = std::exchange(m_entries, {});
  for (Entry& entry : entries) {
    entry.request.setHeader(QStringLiteral("Authorization"), u"Bearer " % token);
    const QString url = entry.request.url.toString();
    std::optional<HttpClientError> failure;
    try {
      entry.completion->addResult(co_await send(entry.request));
      entry.completion->finish();
      log(QString(), u"Successfully processed queued request to: " % url);
      continue;
    } catch (const HttpClientError& error) {
      failure = error;
    } catch (...) {
      failure = HttpClientError(HttpClientError::Kind::Unknown, currentErrorText(), entry.request);
    }
    entry.completion->setException(std::make_exception_ptr(*failure));
    entry.completion->finish();
    log(QString(), u"Error processing queued request: " % failure->message());
  }
  log(QString(), QStringLiteral("Queue processing completed"));
}

void RequestQueue::failAll(const HttpClientError& error) {
  log(QString(), u"Failing all " % QString::number(m_entries.size()) % u" queued requests");
  for (Entry& entry : std::exchange(m_entries, {})) {
    entry.completion->setException(std::make_exception_ptr(error));
    entry.completion->finish();
  }
  log(QString(), QStringLiteral("All queued requests failed"));
}

}  // namespace vantrel
