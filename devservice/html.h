#pragma once

#include <httplib.h>

#include <string>
#include <string_view>

namespace vantrel::devservice {

// The service's few HTML pages. Every value shown goes through escape(), whoever sent it.
class Html {
 public:
  static std::string escape(std::string_view text);
  // A complete page with the shared style.
  static std::string page(std::string_view title, std::string_view body);
  // Sends a page that no other site may frame and no cache keeps (the approval page carries a form token).
  static void send(httplib::Response& response, int status, const std::string& html);
};

}  // namespace vantrel::devservice
