#include "assets/asset_paths.h"

#include <QFileInfo>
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
};

QTEST_MAIN(TestAssets)
#include "test_assets.moc"
