#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace vantrel::devservice {

// The command line.
class Options {
 public:
  static constexpr int kDefaultPort = 8787;

  std::string host = "127.0.0.1";
  int port = kDefaultPort;  // 0: any free port
  std::string dataDir;      // empty: a new temporary directory
  bool autoApprove = false;
  bool allowRemote = false;
  std::chrono::seconds tokenLifetime{3600};
  std::chrono::seconds requestTimeout{10};
  bool help = false;

  // Options, or the reason the command line is not understood.
  static Options parse(const std::vector<std::string>& arguments, std::string& error);
  static std::string usage();
};

}  // namespace vantrel::devservice
