#pragma once

#include <QString>

namespace vantrel {

// What the service is told about this computer when it signs in.
class DeviceInfo {
 public:
  virtual ~DeviceInfo() = default;
  // The computer's name as the user knows it; throws when the platform cannot tell.
  virtual QString computerName() const = 0;
  virtual QString hostName() const = 0;
  // The local time zone's IANA name (Europe/London); throws when the platform cannot tell, may be empty.
  virtual QString timeZoneId() const = 0;
};

// The names the operating system reports.
class SystemDeviceInfo final : public DeviceInfo {
 public:
  QString computerName() const override;
  QString hostName() const override;
  QString timeZoneId() const override;
};

}  // namespace vantrel
