#pragma once

#include "channel_value.h"

#include <string>

namespace vantrel::channels {

// One call as the handler sees it.
struct MethodCall {
  std::string method;
  // Null when the caller passed none.
  ChannelValue arguments;
};

}  // namespace vantrel::channels
