#pragma once

#include <QString>

namespace vantrel {

// The application's version and build number, as the package declares them.
class PackageInfo {
 public:
  virtual ~PackageInfo() = default;
  virtual QString version() const = 0;
  virtual QString buildNumber() const = 0;
};

// The values this build was configured with.
class BuildPackageInfo final : public PackageInfo {
 public:
  QString version() const override;
  QString buildNumber() const override;
};

}  // namespace vantrel
