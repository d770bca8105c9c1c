#include "app_paths.h"

#include <QStandardPaths>

namespace vantrel {
namespace {

std::optional<QString> writable(QStandardPaths::StandardLocation location) {
  const QString path = QStandardPaths::writableLocation(location);
  if (path.isEmpty()) return std::nullopt;
  return path;
}

}  // namespace

std::optional<QString> StandardAppPaths::applicationSupportDirectory() const {
  return writable(QStandardPaths::AppDataLocation);
}

std::optional<QString> StandardAppPaths::documentsDirectory() const {
  return writable(QStandardPaths::DocumentsLocation);
}

}  // namespace vantrel
