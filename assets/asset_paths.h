#pragma once

#include <QString>

namespace vantrel {

// Where our images live in the Qt resource system, so no screen spells a resource path by hand.
class AssetPaths {
 public:
  // The application mark: a violet tile with a clock ring and a check.
  static QString logo();
};

}  // namespace vantrel
