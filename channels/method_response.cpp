#include "channels/method_response.h"

namespace vantrel::channels {

const ChannelValue& MethodResponse::value() const {
  static const ChannelValue null;
  const ChannelValue* value = std::get_if<ChannelValue>(&m_outcome);
  return value ? *value : null;
}

std::string MethodResponse::describe() const {
  if (const ChannelError* failure = error()) return "error " + failure->describe();
  if (isNotImplemented()) return "not implemented";
  return "success " + value().describe();
}

}  // namespace vantrel::channels
