#include "auth_provider.h"

#include "logger.h"
#include "package_info.h"

namespace vantrel {

AuthProvider::AuthProvider(const PackageInfo& packageInfo, QObject* parent)
    : StateHolder(parent), m_packageInfo(packageInfo) {}

void AuthProvider::loadAppVersion() {
  if (m_appVersionText) return;
  try {
    m_appVersionText = u"Version " % m_packageInfo.version() % m_packageInfo.buildNumber();
    notifyChanged();
  } catch (const std::exception& error) {
    log(QStringLiteral("Auth"), u"Failed to load app version: " % QString::fromUtf8(error.what()));
  }
}

}  // namespace vantrel
