#include "evdev/evdev_device.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <initializer_list>

namespace vantrel {

namespace {

constexpr unsigned kBitsPerLong = sizeof(unsigned long) * CHAR_BIT;
// Room for the largest of the bit sets asked for (the key codes).
using CodeBits = std::array<unsigned long, (KEY_CNT + kBitsPerLong - 1) / kBitsPerLong>;

bool hasBit(const CodeBits& bits, unsigned bit) {
  return (bits[bit / kBitsPerLong] >> (bit % kBitsPerLong)) & 1;
}

// Whether the device behind `fd` says it reports any event the counter counts. An accelerometer reports absolute X
// and Y too, as the machine is carried about: that is nobody's input.
bool reportsCountedInput(int fd) {
  CodeBits properties{};
  if (ioctl(fd, EVIOCGPROP(sizeof properties), properties.data()) >= 0 &&
      hasBit(properties, INPUT_PROP_ACCELEROMETER)) {
    return false;
  }
  CodeBits types{};
  if (ioctl(fd, EVIOCGBIT(0, sizeof types), types.data()) < 0) return false;
  for (const unsigned type : {EV_KEY, EV_REL, EV_ABS}) {
    if (!hasBit(types, type)) continue;
    CodeBits codes{};
    if (ioctl(fd, EVIOCGBIT(type, sizeof codes), codes.data()) < 0) continue;
    for (unsigned code = 0; code <= KEY_MAX; ++code) {
      if (hasBit(codes, code) && InputCounter::countsDeviceInput(std::uint16_t(type), std::uint16_t(code))) {
        return true;
      }
    }
  }
  return false;
}

// The event's time cut to 32 bits of milliseconds; unsigned arithmetic, so that no value of a FIFO's is undefined.
std::uint32_t millisecondsOf(const input_event& event) {
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(event.input_event_sec) * 1000u +
                                    static_cast<std::uint64_t>(event.input_event_usec) / 1000u);
}

}  // namespace

std::unique_ptr<EvdevDevice> EvdevDevice::open(int folder, const char* name) {
  const int fd = openat(folder, name, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW);
  if (fd < 0) return nullptr;
  std::unique_ptr<EvdevDevice> device(new EvdevDevice(fd));
  // Asked of what was opened, not of the name, which may point elsewhere by now.
  struct stat info {};
  if (fstat(fd, &info) != 0) return nullptr;
  if (S_ISFIFO(info.st_mode)) return device;
  if (S_ISCHR(info.st_mode) && reportsCountedInput(fd)) return device;
  return nullptr;
}

EvdevDevice::~EvdevDevice() {
  ::close(m_fd);
}

bool EvdevDevice::feed(InputCounter& counter) {
  std::array<std::byte, chunkEvents * sizeof(input_event)> buffer;
  std::memcpy(buffer.data(), m_partial.data(), m_partialSize);
  const ssize_t got = ::read(m_fd, buffer.data() + m_partialSize, buffer.size() - m_partialSize);
  // ENODEV once the device is unplugged; any other error would only come again.
  if (got < 0) return errno == EAGAIN || errno == EINTR;
  if (got == 0) return false;
  const std::size_t length = m_partialSize + std::size_t(got);
  std::size_t at = 0;
  for (; length - at >= sizeof(input_event); at += sizeof(input_event)) {
    input_event event;
    std::memcpy(&event, buffer.data() + at, sizeof event);
    counter.onDeviceEvent(event.type, event.code, event.value, millisecondsOf(event));
  }
  m_partialSize = length - at;
  std::memcpy(m_partial.data(), buffer.data() + at, m_partialSize);
  return true;
}

}  // namespace vantrel
