#include "screen_parts.h"

#include "accessible_role.h"
#include "app_button.h"
#include "paragraph.h"
#include "theme.h"

namespace vantrel {

Paragraph* ScreenParts::title(const QString& text, QWidget* parent, int pixelSize, qreal lineHeight) {
  auto* paragraph = new Paragraph(text, parent);
  AccessibleRole::assign(paragraph, QAccessible::Heading);
  paragraph->setFont(Theme::font(pixelSize, QFont::Bold));
  paragraph->setColor(Theme::kText);
  paragraph->setLineHeight(lineHeight);
  return paragraph;
}

Paragraph* ScreenParts::body(const QString& text, QWidget* parent, int pixelSize, qreal lineHeight) {
  auto* paragraph = new Paragraph(text, parent);
  paragraph->setFont(Theme::font(pixelSize));
  paragraph->setColor(Theme::kSecondaryText);
  paragraph->setLineHeight(lineHeight);
  return paragraph;
}

AppButton* ScreenParts::textButton(const QString& text, const QColor& color, QWidget* parent) {
  auto* button = new AppButton(text, parent);
  button->setFillColor(Qt::transparent);
  button->setContentColor(color);
  button->setFont(Theme::font(14, QFont::Medium));
  button->setFixedHeight(36);
  return button;
}

AppButton* ScreenParts::secondaryButton(const QString& text, QWidget* parent) {
  auto* button = new AppButton(text, parent);
  button->setFillColor(Theme::kFaintFill);
  button->setBorderColor(Theme::kFaintBorder);
  return button;
}

AppButton* ScreenParts::iconButton(Icon icon, const QColor& color, const QString& label, int iconSide, int side,
                                   QWidget* parent) {
  auto* button = new AppButton(QString(), parent);
  button->setToolTip(label);
  button->setAccessibleName(label);
  button->setIcon(Icons::icon(icon, color));
  button->setIconSize(QSize(iconSide, iconSide));
  button->setFillColor(Qt::transparent);
  button->setFixedSize(side, side);
  button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  return button;
}

QWidget* ScreenParts::divider(QWidget* parent) {
  auto* line = new QWidget(parent);
  line->setFixedHeight(1);
  line->setAutoFillBackground(true);
  QPalette palette = line->palette();
  palette.setColor(QPalette::Window, Theme::kFaintBorder);
  line->setPalette(palette);
  return line;
}

}  // namespace vantrel
