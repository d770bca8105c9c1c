#pragma once

#include "channels/channel_value.h"

#include <cstdint>

namespace vantrel::win32 {

// The keyboard and mouse activity counted since the counts were last taken. Only numbers are kept: which key,
// where the pointer was and how far the wheel turned never reach this class.
//
// Plain integers without locks: the low-level hooks that feed it and the timer that takes the counts all run
// on the UI thread. Nothing here allocates except payload(), which the hooks never call.
class InputCounts {
 public:
  // Pointer movement arrives at the mouse's report rate; counting at most one per quarter second keeps a long
  // drag from outweighing a key press in the app's activity measure.
  static constexpr std::uint32_t movementSpacingMs = 250;

  void countKeyStroke() { ++m_keyboardStrokes; }
  void countClick() { ++m_mouseClicks; }
  void countScroll() { ++m_mouseScrolls; }
  // `tick` is the millisecond uptime clock, which wraps after 49.7 days: the spacing is measured in unsigned
  // 32-bit arithmetic so that a movement just after the wrap still sees how little time has passed.
  void countMovement(std::uint32_t tick);

  bool isEmpty() const;
  // The map the app reads: "keyboardStrokes", "mouseClicks", "mouseScrolls" and "mouseMovements" as integers.
  channels::ChannelValue::Map payload() const;
  // Zeroes the four counts. The last counted movement stays, so the spacing holds across the reset.
  void reset();

 private:
  std::int32_t m_keyboardStrokes = 0;
  std::int32_t m_mouseClicks = 0;
  std::int32_t m_mouseScrolls = 0;
  std::int32_t m_mouseMovements = 0;
  std::uint32_t m_lastCountedMovement = 0;
};

}  // namespace vantrel::win32
