#include "screens/widgets/theme.h"

#include <QFontInfo>
#include <QLabel>
#include <QTest>

using vantrel::TextStyle;
using vantrel::Theme;

// The program's first frame comes before the fonts are read; widgets made for it (the message bar, the start-up
// screen's status line) set their fonts then. Once the fonts are read, those widgets draw in the app's faces, not
// in whatever the platform's default was before.
class TestThemeBeforeFonts : public QObject {
  Q_OBJECT

 private slots:
  void aFontSetBeforeTheFontsAreReadDrawsInTheAppsFace() {
    QLabel early(QStringLiteral("No system tray found"));
    Theme::applyTextStyle(&early, TextStyle::Body);
    QLabel earlyCode(QStringLiteral("ABCD-1234"));
    earlyCode.setFont(Theme::monoFont(14));

    Theme::applyFonts();

    QCOMPARE(QFontInfo(early.font()).family(), QStringLiteral("Inter Display"));
    QCOMPARE(QFontInfo(earlyCode.font()).family(), QStringLiteral("JetBrains Mono"));
  }
};

QTEST_MAIN(TestThemeBeforeFonts)
#include "test_theme_before_fonts.moc"
