#pragma once

#include "icons.h"

#include <QColor>
#include <QString>

class QWidget;

namespace vantrel {

class AppButton;
class Paragraph;

// The pieces the screens are made of, so that they share one set of sizes.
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
  // A button that is only an icon (settings, back, close), on no fill; `label` is its tooltip and accessible name.
  static AppButton* iconButton(Icon icon, const QColor& color, const QString& label, int iconSide, int side,
                               QWidget* parent);
  // A faint line across its parent, one pixel high.
  static QWidget* divider(QWidget* parent);
};

}  // namespace vantrel
