#include "channels/channel_error.h"

namespace vantrel::channels {

std::string ChannelError::describe() const {
  std::string text = code;
  if (!message.empty()) text += ": " + message;
  if (!details.isNull()) text += " (details: " + details.describe() + ")";
  return text;
}

}  // namespace vantrel::channels
