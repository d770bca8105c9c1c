#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QApplication;
class QWidget;

namespace vantrel {

enum class TextStyle { Title, Body, Secondary };

// The one dark look of the app: its colours, its two type families and the text styles the screens use.
class Theme {
 public:
  static constexpr QColor kBackground{0x1A, 0x1A, 0x27};
  static constexpr QColor kAccent{0x61, 0x33, 0xD1};       // primary actions, progress
  static constexpr QColor kLightAccent{0xC1, 0xB1, 0xF7};  // text buttons
  static constexpr QColor kGreen{0x17, 0xB8, 0x7A};        // resume and continue actions
  static constexpr QColor kStatusGreen{0x2B, 0xD1, 0x7E};  // tracking, day complete
  static constexpr QColor kAmber{0xF5, 0x9E, 0x31};        // paused, warning cards
  static constexpr QColor kWarningText{0xE8, 0x9E, 0x48};  // the permissions screen's warnings
  static constexpr QColor kRed{0xED, 0x45, 0x45};          // stop, log out, errors
  static constexpr QColor kText{0xFF, 0xFF, 0xFF};
  static constexpr QColor kSecondaryText{0xFF, 0xFF, 0xFF, 0x99};  // 60 %
  static constexpr QColor kDimText{0xFF, 0xFF, 0xFF, 0x61};        // 38 %
  static constexpr QColor kFaintFill{0xFF, 0xFF, 0xFF, 0x0D};      // cards, secondary buttons
  static constexpr QColor kFaintBorder{0xFF, 0xFF, 0xFF, 0x1A};
  static constexpr QColor kSurface{0x2A, 0x2A, 0x3C};  // raised overlays such as the message bar

  // Controls that cannot be used are drawn at this opacity.
  static constexpr double kInactiveOpacity = 0.4;

  // Where the faces are: Debian's font packages on Linux; on Windows the program's own folder, where its setup
  // program puts them ("fonts\").
  static QString interDirectory();
  static QString monoDirectory();
  static QString iconFontFile();

  // Fonts, palette, style sheet and default font for the whole application. Call once, before the first widget.
  static void apply(QApplication& app);
  // Apply in two halves, for a program whose first frame has no text. The look (style, palette, style sheet) is
  // cheap and comes before the first widget. The fonts need the desktop's font configuration read, which costs a
  // start about as much as everything else before its first frame: they come before the first text is laid out.
  static void applyLook(QApplication& app);
  static void applyFonts();

  // Registers "Inter Display", "JetBrains Mono" and the icon font from the given places, unless the desktop already
  // has the family (its files installed in the system's font path), which then serves as it is. Missing files are
  // skipped without a word: the styles then resolve to the platform's sans-serif and monospace faces.
  // Later calls add nothing the first one registered.
  static void loadFonts(const QString& interFolder = interDirectory(), const QString& monoFolder = monoDirectory(),
                        const QString& iconFile = iconFontFile());

  // The family names the fonts registered under, or a generic fallback when they are missing.
  static QString sansFamily();
  static QString monoFamily();
  // Empty when the icon font is missing.
  static QString iconFamily();

  static QFont font(int pixelSize, QFont::Weight weight = QFont::Normal);
  static QFont monoFont(int pixelSize, QFont::Weight weight = QFont::Normal);

  static QFont textFont(TextStyle style);
  static QColor textColor(TextStyle style);
  // Sets the style's font and colour on a label (or any widget that draws with its WindowText colour).
  static void applyTextStyle(QWidget* widget, TextStyle style);
  static void setTextColor(QWidget* widget, const QColor& color);
  // Paints the widget as a rounded panel: the fill and a one-pixel outline on the pixel grid. For a widget's
  // paintEvent.
  static void paintPanel(QWidget* widget, const QColor& fill, const QColor& border, qreal radius);
};

}  // namespace vantrel
