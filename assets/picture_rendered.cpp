#include "assets/picture.h"

#include <QPainter>

namespace vantrel {

QImage drawPicture(const QString& path, QSize pixels) {
  // The build puts the rendering of "<name>.svg" beside it as "<name>.svg.png".
  const QImage rendered(path + u".png");
  if (rendered.isNull() || pixels.isEmpty()) return {};
  const QImage scaled = rendered.scaled(pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.drawImage((pixels.width() - scaled.width()) / 2, (pixels.height() - scaled.height()) / 2, scaled);
  return image;
}

}  // namespace vantrel
