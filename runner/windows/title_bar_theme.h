#pragma once

#include <windows.h>

#include <optional>

namespace vantrel::win32 {

// Keeps a window's title bar in the user's light or dark app mode (Settings > Personalisation > Colours), which
// Windows leaves to each program for the frame it draws.
class TitleBarTheme {
 public:
  // Dark when "AppsUseLightTheme" is 0, light for any other value; nothing when the value cannot be read (older
  // Windows, a missing key), and the title bar then keeps the system default.
  static std::optional<bool> userPrefersDark();

  // Sets the window's immersive-dark-mode attribute from the user's setting and returns what it set; nothing when
  // the setting could not be read and the window was left alone.
  static std::optional<bool> apply(HWND window);

  // True for the messages after which the setting must be read again: the desktop's colorization changing, and
  // the app mode switching (which Windows announces as the "ImmersiveColorSet" setting changing).
  static bool isThemeChange(UINT message, LPARAM lParam);
};

}  // namespace vantrel::win32
