#include "asset_paths.h"

namespace vantrel {

QString AssetPaths::logo() {
  return QStringLiteral(":/assets/images/logo.svg");
}

}  // namespace vantrel
