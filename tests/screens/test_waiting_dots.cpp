#include "screen_fixture.h"
#include "screens/widgets/theme.h"
#include "screens/widgets/waiting_dots.h"

#include <QImage>
#include <QTest>

using vantrel::Theme;
using vantrel::WaitingDots;
using namespace vantrel::test;

namespace {

const QColor kResting(255, 255, 255, 46);

// The drawn width of a dot across the pixel row under its centre, to a fraction of a pixel: the row's coverage
// summed and divided by the centre's, so a faint dot measures as wide as a solid one.
qreal drawnWidth(const QImage& frame, QPointF centre) {
  const int y = qFloor(centre.y());
  const int middle = qFloor(centre.x());
  const qreal full = qAlpha(frame.pixel(middle, y));
  qreal covered = 0;
  for (int x = middle - 6; x <= middle + 6; ++x) covered += qAlpha(frame.pixel(x, y));
  return full > 0 ? covered / full : 0;
}

}  // namespace

class TestWaitingDots : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { applyTheme(); }

  // Dot j uses phase p = (t - 0.18 j) mod 1: accent while p < 0.5, faint white after, scaled by
  // 0.6 + 0.4 (1 - 2 |p - 0.5|).
  void eachDotFollowsItsPhase_data() {
    QTest::addColumn<double>("t");
    QTest::addColumn<int>("dot");
    QTest::addColumn<bool>("lit");
    QTest::addColumn<double>("scale");

    QTest::newRow("t 0, first dot starts its rise") << 0.0 << 0 << true << 0.6;
    QTest::newRow("t 0, second dot wraps to p 0.82") << 0.0 << 1 << false << 0.744;
    QTest::newRow("t 0, third dot at p 0.64") << 0.0 << 2 << false << 0.888;
    QTest::newRow("t 0.25, first dot half up") << 0.25 << 0 << true << 0.8;
    QTest::newRow("t 0.5, first dot at its peak turns faint") << 0.5 << 0 << false << 1.0;
    QTest::newRow("t 0.5, second dot at p 0.32") << 0.5 << 1 << true << 0.856;
    QTest::newRow("t 0.5, third dot at p 0.14") << 0.5 << 2 << true << 0.712;
    QTest::newRow("t 0.99, first dot nearly down") << 0.99 << 0 << false << 0.608;
  }

  void eachDotFollowsItsPhase() {
    QFETCH(double, t);
    QFETCH(int, dot);
    QFETCH(bool, lit);
    QFETCH(double, scale);

    const WaitingDots::Dot look = WaitingDots::dotAt(dot, t);
    QCOMPARE(look.color, lit ? Theme::kAccent : kResting);
    QVERIFY2(qAbs(look.scale - scale) < 1e-9, qPrintable(QString::number(look.scale)));
  }

  // The frame on screen is the formula's: colours and sizes at a cycle position set by hand.
  void theFrameDrawsTheFormula() {
    WaitingDots dots;
    QVERIFY(dots.isRunning());
    dots.setProgress(0.5);
    QCOMPARE(dots.progress(), 0.5);
    const QImage frame = dots.grab().toImage();

    // At t = 0.5 the first dot is faint and full size; the other two are accent and smaller.
    const qreal scales[] = {1.0, 0.856, 0.712};
    for (int dot = 0; dot < WaitingDots::kDots; ++dot) {
      const qreal width = drawnWidth(frame, dots.dotCentre(dot));
      QVERIFY2(qAbs(width - WaitingDots::kDiameter * scales[dot]) < 0.6, qPrintable(QString::number(width)));
    }
    const QPoint first = dots.dotCentre(0).toPoint();
    const QPoint second = dots.dotCentre(1).toPoint();
    QCOMPARE(qAlpha(frame.pixel(first)), 46);
    QVERIFY(sameColor(frame.pixelColor(second), Theme::kAccent, 3));
  }
};

QTEST_MAIN(TestWaitingDots)
#include "test_waiting_dots.moc"
