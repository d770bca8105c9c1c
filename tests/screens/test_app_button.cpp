#include "screen_fixture.h"
#include "screens/widgets/app_button.h"
#include "screens/widgets/theme.h"

#include <QHBoxLayout>
#include <QTest>

using vantrel::AppButton;
using vantrel::Theme;
using namespace vantrel::test;

namespace {

// A page in the app's background colour holding one button, so pixels show the button as the user sees it. The
// empty strip below it is where the pointer rests while the page is grabbed, so no hover tint is read.
struct ButtonPage {
  QWidget page;
  AppButton* button = new AppButton(QStringLiteral("Start Timer"));
  int taps = 0;

  ButtonPage() {
    page.setAutoFillBackground(true);
    QPalette palette = page.palette();
    palette.setColor(QPalette::Window, Theme::kBackground);
    page.setPalette(palette);
    auto* layout = new QHBoxLayout(&page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(button);
    layout->addStretch();
    page.resize(240, AppButton::kDefaultHeight + 40);
  }

  // A point inside the fill, clear of the label and the rounded corners.
  QColor fillPixel() {
    QTest::mouseMove(&page, QPoint(page.width() / 2, page.height() - 5));
    const QImage image = page.grab().toImage();
    return image.pixelColor(10, AppButton::kDefaultHeight / 2);
  }
};

}  // namespace

class TestAppButton : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { applyTheme(); }

  void takesTapsOnlyWhenUsable_data() {
    QTest::addColumn<bool>("hasAction");
    QTest::addColumn<bool>("loading");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("clicks");
    QTest::addColumn<double>("opacity");

    QTest::newRow("usable, one click") << true << false << true << 1 << 1.0;
    QTest::newRow("usable, three clicks") << true << false << true << 3 << 1.0;
    QTest::newRow("loading") << true << true << true << 2 << Theme::kInactiveOpacity;
    QTest::newRow("disabled") << true << false << false << 2 << Theme::kInactiveOpacity;
    QTest::newRow("no tap action") << false << false << true << 2 << Theme::kInactiveOpacity;
    QTest::newRow("loading and disabled") << true << true << false << 2 << Theme::kInactiveOpacity;
  }

  // Mouse clicks, the keyboard and click() all go through the same gate; an unusable button also looks it.
  void takesTapsOnlyWhenUsable() {
    QFETCH(bool, hasAction);
    QFETCH(bool, loading);
    QFETCH(bool, enabled);
    QFETCH(int, clicks);
    QFETCH(double, opacity);

    ButtonPage fixture;
    if (hasAction) fixture.button->setOnTap([&fixture] { ++fixture.taps; });
    fixture.button->setLoading(loading);
    fixture.button->setEnabled(enabled);
    fixture.page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fixture.page));

    const QColor expected = blend(Theme::kBackground, Theme::kAccent, opacity);
    QVERIFY2(sameColor(fixture.fillPixel(), expected),
             qPrintable(fixture.fillPixel().name() + u" instead of " + expected.name()));

    for (int i = 0; i < clicks; ++i) QTest::mouseClick(fixture.button, Qt::LeftButton);
    const bool usable = hasAction && !loading && enabled;
    QCOMPARE(fixture.taps, usable ? clicks : 0);

    fixture.button->setFocus(Qt::TabFocusReason);
    QTest::keyClick(fixture.button, Qt::Key_Space);
    fixture.button->click();
    QCOMPARE(fixture.taps, usable ? clicks + 2 : 0);
  }

  // The flags are live: a button that finishes loading takes taps again and is drawn at full strength.
  void becomesUsableWhenLoadingEnds() {
    ButtonPage fixture;
    fixture.button->setOnTap([&fixture] { ++fixture.taps; });
    fixture.button->setLoading(true);
    fixture.page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fixture.page));
    QTest::mouseClick(fixture.button, Qt::LeftButton);
    QCOMPARE(fixture.taps, 0);

    fixture.button->setLoading(false);
    QVERIFY(sameColor(fixture.fillPixel(), Theme::kAccent));
    QTest::mouseClick(fixture.button, Qt::LeftButton);
    QCOMPARE(fixture.taps, 1);
  }

  // A tap whose action makes the button unusable (the usual "start, then show loading") runs once per press,
  // however fast the presses come.
  void anActionThatStartsLoadingBlocksTheNextTap() {
    ButtonPage fixture;
    fixture.button->setOnTap([&fixture] {
      ++fixture.taps;
      fixture.button->setLoading(true);
    });
    fixture.page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fixture.page));
    QTest::mouseDClick(fixture.button, Qt::LeftButton);
    QTest::mouseClick(fixture.button, Qt::LeftButton);
    QCOMPARE(fixture.taps, 1);
  }
};

QTEST_MAIN(TestAppButton)
#include "test_app_button.moc"
