#pragma once

#include <string>

namespace vantrel::devservice {

// Which peers and names are this machine's own.
class Loopback {
 public:
  // 127.0.0.0/8, ::1 and an IPv4-mapped 127.x address.
  static bool isAddress(const std::string& address);
  // An address above or "localhost".
  static bool isHost(const std::string& host);
  // The Host header of a request sent to this machine by its own name, with or without a port.
  static bool isHostHeader(const std::string& hostHeader);
};

}  // namespace vantrel::devservice
