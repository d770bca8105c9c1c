#pragma once

#include <QString>

#include <optional>

namespace vantrel {

// Where the app keeps its files. None means the platform could not name the folder.
class AppPaths {
 public:
  virtual ~AppPaths() = default;
  virtual std::optional<QString> applicationSupportDirectory() const = 0;
  virtual std::optional<QString> documentsDirectory() const = 0;
};

// The platform's standard folders for this user.
class StandardAppPaths final : public AppPaths {
 public:
  std::optional<QString> applicationSupportDirectory() const override;
  std::optional<QString> documentsDirectory() const override;
};

}  // namespace vantrel
