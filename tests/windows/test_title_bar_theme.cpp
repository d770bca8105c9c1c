#include "title_bar_theme.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace vantrel::win32 {
namespace {

constexpr auto kPersonalizeKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

// The user's setting as Settings > Personalisation > Colours writes it; removed again after each test.
class PersonalizeSetting : public testing::Test {
 protected:
  void TearDown() override { RegDeleteKeyValueW(HKEY_CURRENT_USER, kPersonalizeKey, L"AppsUseLightTheme"); }

  static void setDword(DWORD value) {
    ASSERT_EQ(
        RegSetKeyValueW(HKEY_CURRENT_USER, kPersonalizeKey, L"AppsUseLightTheme", REG_DWORD, &value, sizeof(value)),
        ERROR_SUCCESS);
  }
  static void setText(const wchar_t* value) {
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, kPersonalizeKey, L"AppsUseLightTheme", REG_SZ, value,
                              DWORD((wcslen(value) + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
  }
};

TEST_F(PersonalizeSetting, DarkOnlyWhenAppsDoNotUseTheLightTheme) {
  setDword(0);
  EXPECT_EQ(TitleBarTheme::userPrefersDark(), true);
  setDword(1);
  EXPECT_EQ(TitleBarTheme::userPrefersDark(), false);
  setDword(7);
  EXPECT_EQ(TitleBarTheme::userPrefersDark(), false);
}

TEST_F(PersonalizeSetting, MissingOrMistypedLeavesTheSystemDefault) {
  RegDeleteKeyValueW(HKEY_CURRENT_USER, kPersonalizeKey, L"AppsUseLightTheme");
  EXPECT_EQ(TitleBarTheme::userPrefersDark(), std::nullopt);
  setText(L"0");
  EXPECT_EQ(TitleBarTheme::userPrefersDark(), std::nullopt);
}

// A window follows the setting each time it is applied, as the program does on every theme-change message.
TEST_F(PersonalizeSetting, ApplyingFollowsTheCurrentSetting) {
  const HWND window = CreateWindowExW(0, L"STATIC", L"Vantrel", WS_OVERLAPPEDWINDOW, 10, 10, 320, 200, nullptr, nullptr,
                                      GetModuleHandleW(nullptr), nullptr);
  ASSERT_TRUE(window);
  setDword(0);
  EXPECT_EQ(TitleBarTheme::apply(window), true);
  setDword(1);
  EXPECT_EQ(TitleBarTheme::apply(window), false);
  RegDeleteKeyValueW(HKEY_CURRENT_USER, kPersonalizeKey, L"AppsUseLightTheme");
  EXPECT_EQ(TitleBarTheme::apply(window), std::nullopt);
  DestroyWindow(window);
}

struct Message {
  const char* name;
  UINT message;
  const wchar_t* setting;
  bool isThemeChange;
};

class ThemeChange : public testing::TestWithParam<Message> {};

TEST_P(ThemeChange, IsTheColourSettingChanging) {
  const Message& m = GetParam();
  EXPECT_EQ(TitleBarTheme::isThemeChange(m.message, reinterpret_cast<LPARAM>(m.setting)), m.isThemeChange);
}

INSTANTIATE_TEST_SUITE_P(Messages, ThemeChange,
                         testing::Values(Message{"Colorization", WM_DWMCOLORIZATIONCOLORCHANGED, nullptr, true},
                                         Message{"AppModeSwitched", WM_SETTINGCHANGE, L"ImmersiveColorSet", true},
                                         Message{"OtherSetting", WM_SETTINGCHANGE, L"intl", false},
                                         Message{"SettingWithoutName", WM_SETTINGCHANGE, nullptr, false},
                                         Message{"FontChange", WM_FONTCHANGE, nullptr, false}),
                         [](const testing::TestParamInfo<Message>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vantrel::win32
