#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

namespace vantrel {

// The small icons of the screens, as code points of the Material Icons font.
enum class Icon : char16_t {
  ArrowBack = 0xe5c4,
  ArrowForward = 0xe5c8,
  Check = 0xe5ca,
  CheckCircle = 0xe86c,
  Close = 0xe5cd,
  CloudUpload = 0xe2c3,
  Image = 0xe3f4,
  Info = 0xe88e,
  InfoOutline = 0xe88f,
  KeyboardArrowDown = 0xe313,
  Login = 0xea77,
  Logout = 0xe9ba,
  Mail = 0xe158,
  Pause = 0xe034,
  Play = 0xe037,
  Remove = 0xe15b,  // a minus sign
  Search = 0xe8b6,
  Send = 0xe163,
  Settings = 0xe8b8,
  Stop = 0xe047,
  ToggleOn = 0xe9f6,
  Upload = 0xe2c6,
};

// Draws icons from the icon font that Theme::loadFonts registered. Without that font every icon is empty
// (a null QIcon, an empty glyph), so a screen loses its pictograms but keeps its labels.
class Icons {
 public:
  static bool available();
  // The icon as text, for a QLabel set in font(pixelSize).
  static QString glyph(Icon icon);
  static QFont font(int pixelSize);
  // Sharp at any size and device pixel ratio; drawn in `color` in every mode.
  static QIcon icon(Icon icon, const QColor& color);
};

}  // namespace vantrel
