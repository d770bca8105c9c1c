#pragma once

#include "state_holder.h"

#include <QString>

#include <optional>

namespace vantrel {

class PackageInfo;

// The sign-in state the screens observe.
class AuthProvider : public StateHolder {
  Q_OBJECT

 public:
  explicit AuthProvider(const PackageInfo& packageInfo, QObject* parent = nullptr);

  // "Version " + version + build number, once loadAppVersion has run.
  std::optional<QString> appVersionText() const { return m_appVersionText; }

  void loadAppVersion();

 private:
  const PackageInfo& m_packageInfo;
  std::optional<QString> m_appVersionText;
};

}  // namespace vantrel
