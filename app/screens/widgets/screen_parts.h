#pragma once

#include <QColor>
#include <QString>

class QWidget;

namespace vantrel {

class AppButton;
class Paragraph;

// The pieces the onboarding and sign-in screens are made of, so that they share one set of sizes.
class ScreenParts {
 public:
  // A centred headline, bold.
  static Paragraph* title(const QString& text, QWidget* parent, int pixelSize = 22, qreal lineHeight = 1.25);
  // Centred running text in the secondary colour.
  static Paragraph* body(const QString& text, QWidget* parent, int pixelSize = 14, qreal lineHeight = 1.5);
  // A button that is only its label, in the given colour (accent-light for actions, dim for ways out).
  static AppButton* textButton(const QString& text, const QColor& color, QWidget* parent);
  // The quieter full-width button: a faint fill with a faint outline.
  static AppButton* secondaryButton(const QString& text, QWidget* parent);
};

}  // namespace vantrel
