#include "tray_clock_icon.h"

#include "assets/asset_paths.h"
#include "assets/picture.h"

#include <QHash>
#include <QIconEngine>
#include <QPaintDevice>
#include <QPainter>
#include <QPixmap>

namespace vantrel {
namespace {

// The clock on a square of `pixels` device pixels.
QImage drawClock(int pixels) {
  int grid = 0;
  int zoom = 0;
  for (const int size : AssetPaths::trayClockSizes()) {
    const int fits = pixels / size;
    // The most pixels covered; between equals, the finer drawing (32 px once rather than 16 px twice).
    if (fits > 0 && (fits * size > grid * zoom || (fits * size == grid * zoom && size > grid))) {
      grid = size;
      zoom = fits;
    }
  }
  // Smaller than every grid: scaled down from the smallest, the one place a fractional scale cannot be avoided.
  if (zoom == 0) return drawPicture(AssetPaths::trayClock(AssetPaths::trayClockSizes().first()), {pixels, pixels});
  const int side = grid * zoom;
  const QImage drawing = drawPicture(AssetPaths::trayClock(grid), {side, side});
  if (side == pixels || drawing.isNull()) return drawing;
  QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.drawImage((pixels - side) / 2, (pixels - side) / 2, drawing);
  return image;
}

class TrayClockEngine final : public QIconEngine {
 public:
  void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override {
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    painter->drawPixmap(rect.topLeft(), drawn((QSizeF(rect.size()) * ratio).toSize(), ratio));
  }

  QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override { return drawn(size, 1.0); }

  // Qt asks in device pixels here: `size` is the logical size already multiplied by `scale`.
  QPixmap scaledPixmap(const QSize& size, QIcon::Mode, QIcon::State, qreal scale) override {
    return drawn(size, scale);
  }

  // What a panel that takes a list of images (a StatusNotifierItem host) is offered to choose from.
  QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
    QList<QSize> sizes;
    for (const int side : trayClockPanelSizes()) sizes.append({side, side});
    return sizes;
  }

  QIconEngine* clone() const override { return new TrayClockEngine(*this); }
  QString key() const override { return QStringLiteral("vantrel-tray-clock"); }

 private:
  // A square of the smaller side centred on `pixels`, for a device of that ratio.
  QPixmap drawn(QSize pixels, qreal ratio) {
    const int side = qMin(pixels.width(), pixels.height());
    if (side <= 0) return {};
    QPixmap pixmap(pixels);
    pixmap.fill(Qt::transparent);
    {
      QPainter painter(&pixmap);
      painter.drawImage((pixels.width() - side) / 2, (pixels.height() - side) / 2, clock(side));
    }
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
  }

  // A panel without a list of images (an X11 tray) has the icon painted afresh whenever it repaints.
  const QImage& clock(int pixels) {
    auto found = m_drawn.find(pixels);
    if (found == m_drawn.end()) found = m_drawn.insert(pixels, drawClock(pixels));
    return *found;
  }

  QHash<int, QImage> m_drawn;
};

}  // namespace

QIcon trayClockIcon() {
  return QIcon(new TrayClockEngine);
}

QList<int> trayClockPanelSizes() {
  return AssetPaths::trayClockSizes() + QList<int>{48};
}

}  // namespace vantrel
