#include "tray_clock_icon.h"

#include "assets/asset_paths.h"
#include "assets/picture.h"

#include <QPixmap>

namespace vantrel {

QIcon trayClockIcon() {
  QIcon icon;
  for (const int size : AssetPaths::trayClockSizes()) {
    icon.addPixmap(QPixmap::fromImage(drawPicture(AssetPaths::trayClock(size), QSize(size, size))));
  }
  return icon;
}

}  // namespace vantrel
