#pragma once

#include "channels/channel_value.h"

#include <string>

namespace vantrel::win32::test {

// The input channel's event for these counts, as text: a failure then reads as the maps, and an integer never
// passes for a double (the app reads the counts as integers).
inline std::string countsText(int keyboardStrokes, int mouseClicks, int mouseScrolls, int mouseMovements) {
  using channels::ChannelValue;
  return ChannelValue(ChannelValue::Map{{"keyboardStrokes", keyboardStrokes},
                                        {"mouseClicks", mouseClicks},
                                        {"mouseScrolls", mouseScrolls},
                                        {"mouseMovements", mouseMovements}})
      .describe();
}

}  // namespace vantrel::win32::test
