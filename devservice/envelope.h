#pragma once

#include "clock.h"
#include "json.h"

#include <httplib.h>

#include <string_view>

namespace vantrel::devservice {

// The service's response envelope: {"success", "statusCode", "message", "data", "timestamp"} for an answer,
// {"success": false, "statusCode", "message"} for a refusal.
class Envelope {
 public:
  explicit Envelope(const Clock& clock) : m_clock(clock) {}

  Json successBody(int status, std::string_view message, Json data) const;
  static Json failureBody(int status, std::string_view message);

  void success(httplib::Response& response, int status, std::string_view message, Json data) const;
  static void failure(httplib::Response& response, int status, std::string_view message);
  static void sendJson(httplib::Response& response, int status, const Json& body);

 private:
  const Clock& m_clock;
};

}  // namespace vantrel::devservice
