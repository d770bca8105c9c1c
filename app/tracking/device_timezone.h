#pragma once

#include <QString>

namespace vantrel {

class Clock;
class DeviceInfo;

// Names the device's time zone for the service, once per run: the zone's IANA name, or the local offset from UTC
// ("UTC+05:30") when the platform cannot name it. Whatever was answered first is kept, so that every screenshot of a
// run carries the same text even if the platform's answer would change.
class DeviceTimezone {
 public:
  DeviceTimezone(const DeviceInfo& device, const Clock& clock) : m_device(device), m_clock(clock) {}

  // Never fails.
  QString resolveTimezone();
  // "UTC" with the sign, hours and minutes of an offset in seconds: +19800 → "UTC+05:30", 0 → "UTC+00:00".
  static QString offsetText(int offsetSeconds);

 private:
  const DeviceInfo& m_device;
  const Clock& m_clock;
  QString m_cached;
};

}  // namespace vantrel
