#include "title_bar_theme.h"

#include <dwmapi.h>

#include <string_view>

namespace vantrel::win32 {
namespace {

// DWMWA_USE_IMMERSIVE_DARK_MODE in Windows 10 20H1 and later; older SDK headers do not name it.
constexpr DWORD kImmersiveDarkMode = 20;
constexpr auto kPersonalizeKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

}  // namespace

std::optional<bool> TitleBarTheme::userPrefersDark() {
  DWORD lightTheme = 0;
  DWORD size = sizeof(lightTheme);
  if (RegGetValueW(HKEY_CURRENT_USER, kPersonalizeKey, L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &lightTheme,
                   &size) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  return lightTheme == 0;
}

std::optional<bool> TitleBarTheme::apply(HWND window) {
  const std::optional<bool> dark = userPrefersDark();
  if (!dark) return std::nullopt;
  const BOOL useDarkMode = *dark ? TRUE : FALSE;
  DwmSetWindowAttribute(window, kImmersiveDarkMode, &useDarkMode, sizeof(useDarkMode));
  return dark;
}

bool TitleBarTheme::isThemeChange(UINT message, LPARAM lParam) {
  if (message == WM_DWMCOLORIZATIONCOLORCHANGED) return true;
  if (message != WM_SETTINGCHANGE || lParam == 0) return false;
  return std::wstring_view(reinterpret_cast<const wchar_t*>(lParam)) == L"ImmersiveColorSet";
}

}  // namespace vantrel::win32
