#include "theme.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

namespace vantrel {
namespace {

struct LoadedFamilies {
  bool attempted = false;
  QString sans;
  QString mono;
  QString icons;
};

const QString kSansFamily = QStringLiteral("Inter Display");
const QString kMonoFamily = QStringLiteral("JetBrains Mono");

LoadedFamilies& loaded() {
  static LoadedFamilies families;
  return families;
}

// Before the fonts are read (a widget made for the first frame, such as the message bar), a font names the family
// they will give; Qt resolves it when text is laid out, after they are read. Once read, a missing family falls back
// to the platform's face.
QString familyOrFallback(const QString& registered, const QString& intended, QFontDatabase::SystemFont platform) {
  if (!loaded().attempted) return intended;
  return registered.isEmpty() ? QFontDatabase::systemFont(platform).family() : registered;
}

// Where the faces are present and the desktop's font configuration already holds their family (the Debian packages
// install them into the system's font path), the family serves as it is. Registering the files again would have
// every face parsed before the first frame: most of the time a start spent before it could draw. The family is
// looked up in the list rather than with hasFamily(), which has fontconfig resolve the name as an alias first.
bool installedOnTheDesktop(const QString& family) {
  return QFontDatabase::families().contains(family);
}

// Registers every upright face matching the pattern and returns the family they share (empty when none loaded).
// Italics are left out: no screen sets text in italic, and each face costs start-up time.
QString registerFaces(const QString& directory, const QString& pattern, const QString& family) {
  const QDir dir(directory);
  const QStringList files = dir.entryList({pattern}, QDir::Files | QDir::Readable, QDir::Name);
  if (files.isEmpty()) return {};
  if (installedOnTheDesktop(family)) return family;
  QString registered;
  for (const QString& file : files) {
    if (file.contains(u"Italic")) continue;
    const int id = QFontDatabase::addApplicationFont(dir.filePath(file));
    if (id < 0) continue;
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (registered.isEmpty() && !families.isEmpty()) registered = families.first();
  }
  return registered;
}

QString registerFace(const QString& file, const QString& family) {
  if (!QFileInfo::exists(file)) return {};
  if (installedOnTheDesktop(family)) return family;
  const int id = QFontDatabase::addApplicationFont(file);
  if (id < 0) return {};
  const QStringList families = QFontDatabase::applicationFontFamilies(id);
  return families.isEmpty() ? QString() : families.first();
}

QPalette darkPalette() {
  QPalette palette;
  const QColor base(0x22, 0x22, 0x33);
  const auto setBoth = [&palette](QPalette::ColorRole role, const QColor& color) {
    palette.setColor(QPalette::Active, role, color);
    palette.setColor(QPalette::Inactive, role, color);
  };
  setBoth(QPalette::Window, Theme::kBackground);
  setBoth(QPalette::WindowText, Theme::kText);
  setBoth(QPalette::Base, base);
  setBoth(QPalette::AlternateBase, Theme::kSurface);
  setBoth(QPalette::Text, Theme::kText);
  setBoth(QPalette::Button, Theme::kSurface);
  setBoth(QPalette::ButtonText, Theme::kText);
  setBoth(QPalette::BrightText, Theme::kText);
  setBoth(QPalette::Highlight, Theme::kAccent);
  setBoth(QPalette::HighlightedText, Theme::kText);
  setBoth(QPalette::Link, Theme::kLightAccent);
  setBoth(QPalette::LinkVisited, Theme::kLightAccent);
  setBoth(QPalette::PlaceholderText, Theme::kDimText);
  setBoth(QPalette::ToolTipBase, Theme::kSurface);
  setBoth(QPalette::ToolTipText, Theme::kText);
  setBoth(QPalette::Light, QColor(0x3A, 0x3A, 0x4F));
  setBoth(QPalette::Midlight, QColor(0x30, 0x30, 0x44));
  setBoth(QPalette::Mid, QColor(0x26, 0x26, 0x36));
  setBoth(QPalette::Dark, QColor(0x12, 0x12, 0x1C));
  setBoth(QPalette::Shadow, QColor(0x0A, 0x0A, 0x10));

  palette.setColor(QPalette::Disabled, QPalette::Window, Theme::kBackground);
  palette.setColor(QPalette::Disabled, QPalette::Base, base);
  palette.setColor(QPalette::Disabled, QPalette::Button, Theme::kSurface);
  for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::HighlightedText}) {
    palette.setColor(QPalette::Disabled, role, Theme::kDimText);
  }
  palette.setColor(QPalette::Disabled, QPalette::Highlight, Theme::kFaintBorder);
  return palette;
}

constexpr char16_t kStyleSheet[] =
    uR"(
QToolTip {
  color: #FFFFFF;
  background-color: #2A2A3C;
  border: 1px solid rgba(255, 255, 255, 26);
  border-radius: 6px;
  padding: 4px 8px;
}
QMenu {
  color: #FFFFFF;
  background-color: #2A2A3C;
  border: 1px solid rgba(255, 255, 255, 26);
  padding: 4px 0;
}
QMenu::item { padding: 6px 24px 6px 16px; }
QMenu::item:selected { background-color: #6133D1; }
QMenu::item:disabled { color: rgba(255, 255, 255, 153); }
QMenu::separator { height: 1px; background: rgba(255, 255, 255, 26); margin: 4px 0; }
QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; border: none; }
QScrollBar:vertical { background: transparent; width: 8px; margin: 2px; }
QScrollBar::handle:vertical { background: rgba(255, 255, 255, 40); border-radius: 2px; min-height: 24px; }
QScrollBar::handle:vertical:hover { background: rgba(255, 255, 255, 70); }
QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }
QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }
)";

}  // namespace

void Theme::apply(QApplication& app) {
  applyFonts();
  applyLook(app);
}

void Theme::applyLook(QApplication& app) {
  if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) app.setStyle(fusion);
  app.setPalette(darkPalette());
  app.setStyleSheet(QString::fromUtf16(kStyleSheet));
}

void Theme::applyFonts() {
  loadFonts();
  QApplication::setFont(font(14));
}

#if defined(Q_OS_WIN)
QString Theme::interDirectory() {
  return QCoreApplication::applicationDirPath() + u"/fonts/inter";
}
QString Theme::monoDirectory() {
  return QCoreApplication::applicationDirPath() + u"/fonts/jetbrains-mono";
}
QString Theme::iconFontFile() {
  return QCoreApplication::applicationDirPath() + u"/fonts/MaterialIcons-Regular.ttf";
}
#else
QString Theme::interDirectory() {
  return QStringLiteral("/usr/share/fonts/opentype/inter");
}
QString Theme::monoDirectory() {
  return QStringLiteral("/usr/share/fonts/truetype/jetbrains-mono");
}
QString Theme::iconFontFile() {
  return QStringLiteral("/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf");
}
#endif

void Theme::loadFonts(const QString& interFolder, const QString& monoFolder, const QString& iconFile) {
  LoadedFamilies& families = loaded();
  if (families.attempted) return;
  families.attempted = true;
  families.sans = registerFaces(interFolder, QStringLiteral("InterDisplay-*.otf"), kSansFamily);
  families.mono = registerFaces(monoFolder, QStringLiteral("JetBrainsMono-*.ttf"), kMonoFamily);
  families.icons = registerFace(iconFile, QStringLiteral("Material Icons"));
}

QString Theme::sansFamily() {
  return familyOrFallback(loaded().sans, kSansFamily, QFontDatabase::GeneralFont);
}

QString Theme::monoFamily() {
  return familyOrFallback(loaded().mono, kMonoFamily, QFontDatabase::FixedFont);
}

QString Theme::iconFamily() {
  return loaded().icons;
}

QFont Theme::font(int pixelSize, QFont::Weight weight) {
  QFont font(sansFamily());
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(pixelSize);
  font.setWeight(weight);
  return font;
}

QFont Theme::monoFont(int pixelSize, QFont::Weight weight) {
  QFont font(monoFamily());
  font.setStyleHint(QFont::Monospace);
  font.setFixedPitch(true);
  font.setPixelSize(pixelSize);
  font.setWeight(weight);
  return font;
}

QFont Theme::textFont(TextStyle style) {
  switch (style) {
    case TextStyle::Title:
      return font(22, QFont::Bold);
    case TextStyle::Body:
      return font(14);
    case TextStyle::Secondary:
      return font(13);
  }
  return font(14);
}

QColor Theme::textColor(TextStyle style) {
  return style == TextStyle::Secondary ? kSecondaryText : kText;
}

void Theme::applyTextStyle(QWidget* widget, TextStyle style) {
  widget->setFont(textFont(style));
  setTextColor(widget, textColor(style));
}

void Theme::setTextColor(QWidget* widget, const QColor& color) {
  QPalette palette = widget->palette();
  for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    palette.setColor(group, QPalette::WindowText, color);
    palette.setColor(group, QPalette::Text, color);
  }
  widget->setPalette(palette);
}

void Theme::paintPanel(QWidget* widget, const QColor& fill, const QColor& border, qreal radius) {
  QPainter painter(widget);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  shape.addRoundedRect(QRectF(widget->rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
  painter.fillPath(shape, fill);
  painter.setPen(QPen(border, 1));
  painter.drawPath(shape);
}

}  // namespace vantrel
