#include "assets/asset_paths.h"
#include "assets/picture.h"

#include <QFileInfo>
#include <QImage>
#include <QSvgRenderer>
#include <QTest>

using vantrel::AssetPaths;

// The pictures the screens name are compiled in and draw; a broken one would only show as a blank square.
class TestAssets : public QObject {
  Q_OBJECT

 private slots:
  void everyPictureIsCompiledInAndValid_data() {
    QTest::addColumn<QString>("path");
    for (const QString& path : AssetPaths::all()) QTest::newRow(qPrintable(QFileInfo(path).fileName())) << path;
  }

  void everyPictureIsCompiledInAndValid() {
    QFETCH(QString, path);
    QVERIFY(QFileInfo::exists(path));
    QSvgRenderer renderer(path);
    QVERIFY(renderer.isValid());
    // Square, so that the fixed square sizes the screens give them never distort a drawing.
    QCOMPARE(renderer.viewBoxF().width(), renderer.viewBoxF().height());
  }

  // Drawn at any size in pixels, square or not, the picture fills the square it fits in, centred, and leaves the
  // rest transparent; what cannot be drawn gives a null image (the widgets then stay blank).
  void picturesAreDrawnCentredAtTheSizeAsked_data() {
    QTest::addColumn<QSize>("pixels");
    QTest::newRow("square, small") << QSize(16, 16);
    QTest::newRow("square, large") << QSize(140, 140);
    QTest::newRow("wide") << QSize(120, 40);
    QTest::newRow("tall") << QSize(40, 120);
  }

  void picturesAreDrawnCentredAtTheSizeAsked() {
    QFETCH(QSize, pixels);
    const QImage image = vantrel::drawPicture(AssetPaths::logo(), pixels);
    QCOMPARE(image.size(), pixels);
    const int side = qMin(pixels.width(), pixels.height());
    const QPoint centre(pixels.width() / 2, pixels.height() / 2);
    QVERIFY(qAlpha(image.pixel(centre)) == 255);  // the logo's tile is opaque in its middle
    if (pixels.width() > side) {
      QCOMPARE(qAlpha(image.pixel(0, centre.y())), 0);
      QCOMPARE(qAlpha(image.pixel(pixels.width() - 1, centre.y())), 0);
    }
    if (pixels.height() > side) {
      QCOMPARE(qAlpha(image.pixel(centre.x(), 0)), 0);
      QCOMPARE(qAlpha(image.pixel(centre.x(), pixels.height() - 1)), 0);
    }
  }

  void aMissingPictureDrawsNothing() {
    QVERIFY(vantrel::drawPicture(QStringLiteral(":/assets/images/none.svg"), QSize(40, 40)).isNull());
    QVERIFY(vantrel::drawPicture(AssetPaths::logo(), QSize()).isNull());
  }
};

QTEST_MAIN(TestAssets)
#include "test_assets.moc"
