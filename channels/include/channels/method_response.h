#pragma once

#include "channel_error.h"
#include "channel_value.h"

#include <string>
#include <variant>

namespace vantrel::channels {

// What a caller receives for one call: a success with a value (possibly null), an error, or "not
// implemented". "Not implemented" covers both a handler that does not know the method and a channel name that
// has no handler at all: callers treat the two alike, as a feature this platform side does not offer.
class MethodResponse {
 public:
  static MethodResponse success(ChannelValue value = {}) { return MethodResponse(std::move(value)); }
  static MethodResponse failure(ChannelError error) { return MethodResponse(std::move(error)); }
  static MethodResponse notImplemented() { return MethodResponse(NotImplemented{}); }

  bool isSuccess() const { return std::holds_alternative<ChannelValue>(m_outcome); }
  bool isError() const { return std::holds_alternative<ChannelError>(m_outcome); }
  bool isNotImplemented() const { return std::holds_alternative<NotImplemented>(m_outcome); }

  // The success value; null for the other outcomes.
  const ChannelValue& value() const;
  // The error; nullptr unless isError().
  const ChannelError* error() const { return std::get_if<ChannelError>(&m_outcome); }

  // For log lines and test messages.
  std::string describe() const;

  bool operator==(const MethodResponse& other) const = default;

 private:
  struct NotImplemented {
    bool operator==(const NotImplemented&) const = default;
  };

  explicit MethodResponse(std::variant<ChannelValue, ChannelError, NotImplemented> outcome)
      : m_outcome(std::move(outcome)) {}

  std::variant<ChannelValue, ChannelError, NotImplemented> m_outcome;
};

}  // namespace vantrel::channels
