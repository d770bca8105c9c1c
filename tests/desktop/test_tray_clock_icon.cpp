// The tray's clock at every panel size and device pixel ratio it meets: drawn for the device's pixels, its hands on
// whole pixels (pure white on the dial, no blur at their edges), filling the square it is given.
#include "desktop/tray_clock_icon.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QTest>

#include <cmath>

using namespace vantrel;

namespace {

constexpr QColor kDial{0x61, 0x33, 0xD1};

bool near(const QColor& a, const QColor& b) {
  const int tolerance = 6;
  return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
         std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

// The smallest rectangle holding every pixel that is not transparent.
QRect drawnArea(const QImage& image) {
  QRect area;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (qAlpha(image.pixel(x, y)) > 0) area |= QRect(x, y, 1, 1);
    }
  }
  return area;
}

// The first pixel in the middle of the dial, inside its ring, that is neither the dial's violet nor the hands' white:
// a hand scaled by a fraction of a pixel leaves such blends along its edges. Empty when there is none.
QString blurredPixel(const QImage& image) {
  const QRectF dial = drawnArea(image);
  const QPointF centre = dial.center();
  // The ring lies outside two thirds of the radius on every grid; the hands reach past this.
  const qreal inside = 0.55 * dial.width() / 2;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (std::hypot(x + 0.5 - centre.x(), y + 0.5 - centre.y()) > inside) continue;
      const QColor pixel = image.pixelColor(x, y);
      if (!near(pixel, kDial) && !near(pixel, Qt::white)) {
        return QStringLiteral("%1 at %2,%3").arg(pixel.name(QColor::HexArgb)).arg(x).arg(y);
      }
    }
  }
  return {};
}

}  // namespace

class TestTrayClockIcon : public QObject {
  Q_OBJECT

 private slots:
  void sharpAtEverySizeAndRatio_data() {
    QTest::addColumn<int>("side");
    QTest::addColumn<qreal>("ratio");
    for (const int side : vantrel::trayClockPanelSizes()) {
      for (const qreal ratio : {1.0, 1.5, 2.0}) QTest::addRow("%d px at %g", side, ratio) << side << ratio;
    }
  }

  void sharpAtEverySizeAndRatio() {
    QFETCH(int, side);
    QFETCH(qreal, ratio);
    const QIcon clock = trayClockIcon();
    const int pixels = qRound(side * ratio);

    // As a panel that takes images asks for it.
    const QPixmap pixmap = clock.pixmap(QSize(side, side), ratio);
    QCOMPARE(pixmap.size(), QSize(pixels, pixels));
    QCOMPARE(pixmap.devicePixelRatio(), ratio);
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    const QString blur = blurredPixel(image);
    QVERIFY2(blur.isEmpty(), qPrintable(blur));
    // A whole zoom of one of the drawings leaves at most a few pixels over, shared evenly around it.
    const QRect area = drawnArea(image);
    QVERIFY2(area.width() >= 0.85 * pixels, qPrintable(QString::number(area.width())));
    QCOMPARE(area.width(), area.height());
    QVERIFY(std::abs(area.left() - (pixels - 1 - area.right())) <= 1);
    QVERIFY(std::abs(area.top() - (pixels - 1 - area.bottom())) <= 1);

    // As an X11 tray paints it into its window: the same picture.
    QImage painted(pixels, pixels, QImage::Format_ARGB32);
    painted.setDevicePixelRatio(ratio);
    painted.fill(Qt::transparent);
    {
      QPainter painter(&painted);
      clock.paint(&painter, QRect(0, 0, side, side));
    }
    QCOMPARE(painted, image);
  }

  void offersEveryPanelSize() {
    const QList<QSize> sizes = trayClockIcon().availableSizes();
    for (const int side : vantrel::trayClockPanelSizes())
      QVERIFY2(sizes.contains(QSize(side, side)), qPrintable(QString::number(side)));
  }
};

QTEST_MAIN(TestTrayClockIcon)
#include "test_tray_clock_icon.moc"
