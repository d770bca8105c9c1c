#include "tray_clock_icon.h"

#include "assets/asset_paths.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace vantrel {

QIcon trayClockIcon() {
  QIcon icon;
  for (const int size : AssetPaths::trayClockSizes()) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QSvgRenderer drawing(AssetPaths::trayClock(size));
    QPainter painter(&image);
    drawing.render(&painter);
    painter.end();
    icon.addPixmap(QPixmap::fromImage(image));
  }
  return icon;
}

}  // namespace vantrel
