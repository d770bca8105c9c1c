#include "screen_fixture.h"
#include "screens/widgets/icons.h"
#include "screens/widgets/theme.h"

#include <QFileInfo>
#include <QFontInfo>
#include <QRawFont>
#include <QTest>

using vantrel::Icon;
using vantrel::Icons;
using vantrel::Theme;
using namespace vantrel::test;

class TestTheme : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { applyTheme(); }

  void textUsesTheNamedFamilies_data() {
    QTest::addColumn<QFont>("font");
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("weight");
    QTest::newRow("body") << Theme::font(14) << "Inter Display" << int(QFont::Normal);
    QTest::newRow("title") << Theme::textFont(vantrel::TextStyle::Title) << "Inter Display" << int(QFont::Bold);
    QTest::newRow("semi-bold") << Theme::font(15, QFont::DemiBold) << "Inter Display" << int(QFont::DemiBold);
    QTest::newRow("clock") << Theme::monoFont(52, QFont::ExtraBold) << "JetBrains Mono" << int(QFont::ExtraBold);
  }

  // Each weight resolves to a real face of the family, not to a fallback or a synthesised bold.
  void textUsesTheNamedFamilies() {
    if (!QFileInfo::exists(QStringLiteral("/usr/share/fonts/opentype/inter/InterDisplay-Regular.otf"))) {
      QSKIP("fonts-inter is not installed");
    }
    QFETCH(QFont, font);
    QFETCH(QString, family);
    QFETCH(int, weight);
    const QFontInfo info(font);
    QCOMPARE(info.family(), family);
    QCOMPARE(info.weight(), weight);
    QVERIFY(info.exactMatch());
  }

  void everyIconIsAGlyphOfTheIconFont_data() {
    QTest::addColumn<Icon>("icon");
    const std::pair<const char*, Icon> icons[] = {
        {"arrow back", Icon::ArrowBack},
        {"arrow forward", Icon::ArrowForward},
        {"check", Icon::Check},
        {"check circle", Icon::CheckCircle},
        {"close", Icon::Close},
        {"image", Icon::Image},
        {"info", Icon::Info},
        {"info outline", Icon::InfoOutline},
        {"login", Icon::Login},
        {"logout", Icon::Logout},
        {"mail", Icon::Mail},
        {"pause", Icon::Pause},
        {"play", Icon::Play},
        {"settings", Icon::Settings},
        {"stop", Icon::Stop},
        {"upload", Icon::Upload},
    };
    for (const auto& [name, icon] : icons) QTest::newRow(name) << icon;
  }

  // A wrong code point draws an empty box or a letter; each icon must be a glyph this font version has, and ink.
  void everyIconIsAGlyphOfTheIconFont() {
    if (!QFileInfo::exists(Theme::iconFontFile())) QSKIP("the icon font is not installed");
    QFETCH(Icon, icon);
    QVERIFY(Icons::available());
    QVERIFY(QRawFont::fromFont(Icons::font(24)).supportsCharacter(QChar(char16_t(icon))));
    const QImage image = Icons::icon(icon, Qt::white).pixmap(24, 24).toImage();
    int inked = 0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) inked += image.pixelColor(x, y).alpha() > 128;
    }
    QVERIFY2(inked > 20, "the glyph drew next to nothing");
  }
};

QTEST_MAIN(TestTheme)
#include "test_theme.moc"
