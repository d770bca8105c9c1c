#include "envelope.h"

#include "iso_time.h"

namespace vantrel::devservice {

Json Envelope::successBody(int status, std::string_view message, Json data) const {
  return Json{{"success", true},
              {"statusCode", status},
              {"message", message},
              {"data", std::move(data)},
              {"timestamp", IsoTime::format(m_clock.now())}};
}

Json Envelope::failureBody(int status, std::string_view message) {
  return Json{{"success", false}, {"statusCode", status}, {"message", message}};
}

void Envelope::success(httplib::Response& response, int status, std::string_view message, Json data) const {
  sendJson(response, status, successBody(status, message, std::move(data)));
}

void Envelope::failure(httplib::Response& response, int status, std::string_view message) {
  sendJson(response, status, failureBody(status, message));
  if (status == 401) response.set_header("WWW-Authenticate", "Bearer");
}

void Envelope::sendJson(httplib::Response& response, int status, const Json& body) {
  response.status = status;
  // Values a client sent may hold invalid UTF-8; they are replaced rather than failing the whole answer.
  response.set_content(body.dump(-1, ' ', false, Json::error_handler_t::replace), "application/json");
}

}  // namespace vantrel::devservice
