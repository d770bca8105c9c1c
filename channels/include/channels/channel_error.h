#pragma once

#include "channel_value.h"

#include <string>

namespace vantrel::channels {

// An error answered to a call or sent as an event: a short machine-readable code ("bad_args"), a message for
// people, and optional details (null when there are none).
struct ChannelError {
  std::string code;
  std::string message;
  ChannelValue details;

  // "code: message", followed by " (details: ...)" when there are details; for log lines.
  std::string describe() const;

  bool operator==(const ChannelError& other) const = default;
};

}  // namespace vantrel::channels
