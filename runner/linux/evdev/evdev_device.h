#pragma once

#include "input_counter.h"

#include <linux/input.h>

#include <array>
#include <cstddef>
#include <memory>

namespace vantrel {

// One input device node, open for reading without blocking. Of each event only its type, code and value and its
// time go on, to an InputCounter, which keeps nothing but counts.
class EvdevDevice {
 public:
  // Events read at most per call of `feed`: one busy device cannot hold up the others or the event loop.
  static constexpr std::size_t chunkEvents = 256;

  // The node `name` in the open folder `folder`; null when it is a symbolic link (never followed), this user may
  // not read it, or it is no device that reports input worth counting. A FIFO answers no question about what it
  // reports and is taken for a device of every kind, so that the tests can feed one.
  static std::unique_ptr<EvdevDevice> open(int folder, const char* name);
  ~EvdevDevice();
  EvdevDevice(const EvdevDevice&) = delete;
  EvdevDevice& operator=(const EvdevDevice&) = delete;

  int fd() const { return m_fd; }
  // Counts the whole events that have arrived; false when the device is gone (unplugged, or a FIFO's writer left).
  bool feed(InputCounter& counter);

 private:
  explicit EvdevDevice(int fd) : m_fd(fd) {}

  int m_fd;
  // The start of an event a FIFO delivered in pieces; a device node hands out whole events only.
  std::array<std::byte, sizeof(input_event)> m_partial{};
  std::size_t m_partialSize = 0;
};

}  // namespace vantrel
