#pragma once

#include "shell/device_info.h"

#include <stdexcept>

namespace vantrel::test {

// A computer whose name and time zone a test chooses; an empty optional makes that lookup fail.
class FixedDeviceInfo final : public DeviceInfo {
 public:
  std::optional<QString> name = QStringLiteral("TEST-PC");
  QString host = QStringLiteral("test-host");
  std::optional<QString> timeZone = QStringLiteral("Asia/Kolkata");

  QString computerName() const override {
    if (!name) throw std::runtime_error("computer name unavailable");
    return *name;
  }
  QString hostName() const override { return host; }
  QString timeZoneId() const override {
    if (!timeZone) throw std::runtime_error("time zone unavailable");
    return *timeZone;
  }
};

}  // namespace vantrel::test
