#include "package_info.h"

#include "shell/build_config.h"

namespace vantrel {

QString BuildPackageInfo::version() const {
  return QStringLiteral(VANTREL_VERSION);
}

QString BuildPackageInfo::buildNumber() const {
  return QStringLiteral(VANTREL_BUILD_NUMBER);
}

}  // namespace vantrel
