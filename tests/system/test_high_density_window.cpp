// The real program on an X server at twice the pixels (QT_SCALE_FACTOR=2): its window is the window's size in
// device pixels, and the first screen's content lies whole inside it, its margins kept.
#include "desktop_run.h"
#include "dev_service.h"
#include "x_session.h"

#include <QTemporaryDir>
#include <QTest>

using namespace vantrel;
using namespace vantrel::test;

namespace {

constexpr QRgb kBackground = 0xFF1A1A27;
constexpr QRgb kAccent = 0xFF6133D1;

// The smallest rectangle holding every pixel of that colour.
QRect areaOf(const QImage& image, QRgb color) {
  QRect area;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (image.pixel(x, y) == color) area |= QRect(x, y, 1, 1);
    }
  }
  return area;
}

}  // namespace

class TestHighDensityWindow : public QObject {
  Q_OBJECT

 private slots:
  void theWindowFitsItsContentAtTwiceThePixels() {
    // Tall enough for 600 logical pixels at 2.
    XSession x(QSize(1600, 1400));
    QVERIFY2(x.isRunning(), qPrintable(x.errorString()));
    DevService service;
    QVERIFY2(service.isRunning(), qPrintable(service.errorString()));
    QTemporaryDir home;
    QProcessEnvironment twice;
    twice.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
    DesktopProgram program(x, home.path(), service.origin(), twice);
    const QString window = x.waitForWindow(QStringLiteral("Vantrel Desktop"));
    QVERIFY2(!window.isEmpty(), program.output().constData());

    // 360 x 600 on the welcome screen, every one of them two device pixels wide.
    QTRY_COMPARE_WITH_TIMEOUT(x.windowSize(window), QSize(720, 1200), 15000);
    // The sign-in button, the screen's one violet area, spans the width less the screen's 20-pixel margins.
    QImage shown;
    QTRY_VERIFY_WITH_TIMEOUT(
        (shown = x.grab(window).convertToFormat(QImage::Format_RGB32), areaOf(shown, kAccent).width() > 400), 15000);
    const QRect button = areaOf(shown, kAccent);
    QCOMPARE(button.left(), 40);
    QCOMPARE(button.right(), 720 - 40 - 1);
    QCOMPARE(button.height(), 2 * 44);
    // Nothing is cut at the bottom: the last rows are the page's ground.
    for (int column = 0; column < shown.width(); column += 7) {
      QCOMPARE(shown.pixel(column, shown.height() - 4), kBackground);
    }
    QVERIFY(program.isRunning());
  }
};

QTEST_MAIN(TestHighDensityWindow)
#include "test_high_density_window.moc"
