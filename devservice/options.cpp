#include "options.h"

#include <charconv>

namespace vantrel::devservice {
namespace {

std::optional<long long> integer(const std::string& text) {
  long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

Options Options::parse(const std::vector<std::string>& arguments, std::string& error) {
  Options options;
  for (size_t i = 0; i < arguments.size() && error.empty(); ++i) {
    std::string name = arguments[i];
    std::optional<std::string> inlineValue;
    if (const auto equals = name.find('='); name.rfind("--", 0) == 0 && equals != std::string::npos) {
      inlineValue = name.substr(equals + 1);
      name = name.substr(0, equals);
    }
    const auto value = [&]() -> std::optional<std::string> {
      if (inlineValue) return inlineValue;
      if (i + 1 < arguments.size()) return arguments[++i];
      error = name + " needs a value";
      return std::nullopt;
    };
    if (name == "--help" || name == "-h") {
      options.help = true;
    } else if (name == "--auto-approve") {
      options.autoApprove = true;
    } else if (name == "--allow-remote") {
      options.allowRemote = true;
    } else if (name == "--host") {
      if (const auto host = value()) options.host = *host;
    } else if (name == "--data-dir") {
      if (const auto dir = value()) options.dataDir = *dir;
    } else if (name == "--port") {
      if (const auto text = value()) {
        const auto port = integer(*text);
        if (!port || *port < 0 || *port > 65535) error = "--port must be a number from 0 to 65535";
        if (port) options.port = int(*port);
      }
    } else if (name == "--request-timeout") {
      if (const auto text = value()) {
        const auto seconds = integer(*text);
        if (!seconds || *seconds < 1 || *seconds > 3600) {
          error = "--request-timeout must be a number of seconds from 1 to 3600";
        } else {
          options.requestTimeout = std::chrono::seconds(*seconds);
        }
      }
    } else if (name == "--token-lifetime") {
      if (const auto text = value()) {
        const auto seconds = integer(*text);
        if (!seconds || *seconds < 1 || *seconds > 365LL * 24 * 3600) {
          error = "--token-lifetime must be a number of seconds from 1 to 31536000";
        } else {
          options.tokenLifetime = std::chrono::seconds(*seconds);
        }
      }
    } else {
      error = "unknown option " + arguments[i];
    }
  }
  if (options.host.empty() && error.empty()) error = "--host must not be empty";
  return options;
}

std::string Options::usage() {
  return R"(Usage: vantrel_devservice [options]

The local reference Vantrel service for development and tests.

  --host HOST              address to listen on (default 127.0.0.1)
  --port PORT              port to listen on; 0 picks a free one (default 8787)
  --data-dir DIR           where uploads and the request journal go (default: a new temporary directory)
  --auto-approve           a device sign-in approves itself at its first poll
  --token-lifetime SECONDS lifetime of access tokens (default 3600)
  --request-timeout SECONDS time a request's header and body have to arrive (default 10)
  --allow-remote           allow listening on an address other machines can reach
  --help                   show this text

The first line written to standard output is "listening on <origin>".
)";
}

}  // namespace vantrel::devservice
