#include "input_counts.h"

namespace vantrel::win32 {

void InputCounts::countMovement(std::uint32_t tick) {
  if (std::uint32_t(tick - m_lastCountedMovement) < movementSpacingMs) return;
  ++m_mouseMovements;
  m_lastCountedMovement = tick;
}

bool InputCounts::isEmpty() const {
  return m_keyboardStrokes == 0 && m_mouseClicks == 0 && m_mouseScrolls == 0 && m_mouseMovements == 0;
}

channels::ChannelValue::Map InputCounts::payload() const {
  return {{"keyboardStrokes", m_keyboardStrokes},
          {"mouseClicks", m_mouseClicks},
          {"mouseScrolls", m_mouseScrolls},
          {"mouseMovements", m_mouseMovements}};
}

void InputCounts::reset() {
  m_keyboardStrokes = 0;
  m_mouseClicks = 0;
  m_mouseScrolls = 0;
  m_mouseMovements = 0;
}

}  // namespace vantrel::win32
