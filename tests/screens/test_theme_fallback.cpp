#include "screens/widgets/icons.h"
#include "screens/widgets/theme.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QRegularExpression>
#include <QTest>

using vantrel::Icon;
using vantrel::Icons;
using vantrel::Theme;

// A machine without the Debian font packages (Windows, a bare CI box): the app starts quietly on the
// platform's own faces.
class TestThemeFallback : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    Theme::loadFonts(QStringLiteral("/nonexistent/inter"), QStringLiteral("/nonexistent/mono"),
                     QStringLiteral("/nonexistent/icons.ttf"));
    Theme::apply(*qApp);
  }

  void missingFontsFallBackToThePlatformFaces() {
    QCOMPARE(Theme::sansFamily(), QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
    QCOMPARE(Theme::monoFamily(), QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
    QVERIFY(QFontInfo(Theme::monoFont(14)).fixedPitch());
  }

  void iconsAreEmptyRatherThanBoxes() {
    QVERIFY(!Icons::available());
    QVERIFY(Icons::icon(Icon::Play, Qt::white).isNull());
    QVERIFY(Icons::glyph(Icon::Play).isEmpty());
  }
};

QTEST_MAIN(TestThemeFallback)
#include "test_theme_fallback.moc"
