#pragma once

#include <httplib.h>

namespace vantrel::devservice {

// Closes the connection a request came on before any byte of an answer goes out, so the client meets a dropped
// connection and not an answer. The HTTP library does not hand its socket to handlers; the socket is found by the
// connection's two endpoints, which only it can have while the request is being served.
class ConnectionDropper {
 public:
  static bool drop(const httplib::Request& request);
};

}  // namespace vantrel::devservice
