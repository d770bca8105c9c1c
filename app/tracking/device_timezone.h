#pragma once

#include <QString>

#include <optional>

namespace vantrel {

class Clock;
class DeviceInfo;

// Names the device's time zone for the service: the zone's IANA name, asked of the platform once per run and kept,
// so that every screenshot of a run carries the same name; or, where the platform cannot name it, the local offset
// from UTC as it is at each call ("UTC+05:30"), which follows a daylight-saving change.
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
  // None until the platform was asked; empty when it named no zone.
  std::optional<QString> m_zoneName;
};

}  // namespace vantrel
