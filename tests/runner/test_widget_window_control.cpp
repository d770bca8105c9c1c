// The main window resized for another screen: it grows from where it stands and stays within the screen's usable
// area (the offscreen platform's screen is 800 by 800 pixels).
#include "widget_window_control.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>

using vantrel::WidgetWindowControl;

// Where a row expects the window's frame to end at the screen's bottom edge (its frame's height is the platform's).
constexpr int kFrameOnBottomEdge = -1;

class TestWidgetWindowControl : public QObject {
  Q_OBJECT

 private slots:
  void aResizedWindowStaysOnTheScreen_data() {
    QTest::addColumn<QRect>("before");  // where its frame stands, and its size
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("frameTop");
    QTest::newRow("grows and still fits: stays") << QRect(100, 50, 360, 300) << QSize(360, 600) << 50;
    QTest::newRow("grows past the bottom: moves up as far")
        << QRect(100, 250, 360, 300) << QSize(360, 600) << kFrameOnBottomEdge;
    QTest::newRow("taller than the screen: its top stays in reach")
        << QRect(100, 250, 360, 300) << QSize(360, 900) << 0;
    QTest::newRow("shrinks: stays") << QRect(100, 200, 360, 300) << QSize(360, 200) << 200;
  }
  void aResizedWindowStaysOnTheScreen() {
    QFETCH(QRect, before);
    QFETCH(QSize, size);
    QFETCH(int, frameTop);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QCOMPARE(screen, QRect(0, 0, 800, 800));
    QWidget window;
    window.move(before.topLeft());
    window.resize(before.size());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, 5000));
    WidgetWindowControl control(&window);
    control.setSize(size);
    QTRY_COMPARE_WITH_TIMEOUT(window.size(), size, 5000);
    QCOMPARE(window.frameGeometry().left(), before.left());
    if (frameTop == kFrameOnBottomEdge) {
      QCOMPARE(window.frameGeometry().bottom(), screen.bottom());
    } else {
      QCOMPARE(window.frameGeometry().top(), frameTop);
    }
  }
};

QTEST_MAIN(TestWidgetWindowControl)
#include "test_widget_window_control.moc"
