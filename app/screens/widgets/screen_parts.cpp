#include "screen_parts.h"

#include "app_button.h"
#include "paragraph.h"
#include "theme.h"

namespace vantrel {

Paragraph* ScreenParts::title(const QString& text, QWidget* parent, int pixelSize, qreal lineHeight) {
  auto* paragraph = new Paragraph(text, parent);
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

}  // namespace vantrel
