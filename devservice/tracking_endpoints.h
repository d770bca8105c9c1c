#pragma once

#include "accounts.h"
#include "clock.h"
#include "envelope.h"
#include "idempotency_keys.h"
#include "router.h"
#include "screenshot_files.h"
#include "time_log_store.h"
#include "token_service.h"

namespace vantrel::devservice {

// The tracking endpoints: start, pause, resume, stop and submit a time log; activity windows; screenshot uploads.
// Activity windows and uploads are answered once per Idempotency-Key: a client that sends them again after a crash or
// a lost answer does not store them twice.
class TrackingEndpoints {
 public:
  TrackingEndpoints(const Envelope& envelope, const Clock& clock, const Accounts& accounts, const TokenService& tokens,
                    TimeLogStore& timeLogs, const ScreenshotFiles& files, IdempotencyKeys& keys);

  void addTo(Router& router);

 private:
  void start(const std::string& userId, const Router::Call& call, httplib::Response& response);
  void submit(const std::string& userId, const Router::Call& call, httplib::Response& response);
  void activities(const std::string& userId, const Router::Call& call, httplib::Response& response);
  void screenshot(const std::string& userId, const Router::Call& call, httplib::Response& response);

  // An activity window as the service keeps it; throws a 400 naming the first bad member.
  static Json checkedWindow(const Json& window, size_t index);

  const Envelope& m_envelope;
  const Clock& m_clock;
  const Accounts& m_accounts;
  const TokenService& m_tokens;
  TimeLogStore& m_timeLogs;
  const ScreenshotFiles& m_files;
  IdempotencyKeys& m_keys;
};

}  // namespace vantrel::devservice
