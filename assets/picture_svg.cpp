#include "assets/picture.h"

#include <QPainter>
#include <QSvgRenderer>

namespace vantrel {

QImage drawPicture(const QString& path, QSize pixels) {
  QSvgRenderer renderer(path);
  if (!renderer.isValid() || pixels.isEmpty()) return {};
  renderer.setAspectRatioMode(Qt::KeepAspectRatio);
  QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  renderer.render(&painter, QRectF(QPointF(), pixels));
  return image;
}

}  // namespace vantrel
