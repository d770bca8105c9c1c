#pragma once

#include "shell/device_info.h"

#include <stdexcept>

namespace vantrel::test {

// A computer whose name a test chooses; an empty optional name makes the lookup fail.
class FixedDeviceInfo final : public DeviceInfo {
 public:
  std::optional<QString> name = QStringLiteral("TEST-PC");
  QString host = QStringLiteral("test-host");

  QString computerName() const override {
    if (!name) throw std::runtime_error("computer name unavailable");
    return *name;
  }
  QString hostName() const override { return host; }
};

}  // namespace vantrel::test
