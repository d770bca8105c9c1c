#include "app_name.h"

#include <gtest/gtest.h>

#include <string>

namespace vantrel::win32 {
namespace {

struct NameCase {
  const char* name;
  std::wstring imagePath;
  std::wstring fallback;
};

class FallbackAppName : public testing::TestWithParam<NameCase> {};

TEST_P(FallbackAppName, IsTheFileNameBeforeItsLastDot) {
  EXPECT_EQ(fallbackAppName(GetParam().imagePath), GetParam().fallback);
}

INSTANTIATE_TEST_SUITE_P(
    ImagePaths, FallbackAppName,
    testing::Values(NameCase{"Backslashes", L"C:\\Program Files\\Editor\\editor.exe", L"editor"},
                    NameCase{"NoFolderNoExtension", L"tool", L"tool"},
                    NameCase{"OnlyTheLastDotCuts", L"C:\\tools\\build.runner.exe", L"build.runner"},
                    NameCase{"ForwardSlashes", L"C:/Program Files/Editor/editor.exe", L"editor"},
                    NameCase{"LastSeparatorOfEitherKind", L"C:\\a/b\\c/tool.exe", L"tool"},
                    // A dot in a folder's name is not an extension of the file.
                    NameCase{"DotOnlyInAFolder", L"C:\\my.tools\\tool", L"tool"},
                    NameCase{"DotExeAlone", L"C:\\tools\\.exe", L""},
                    NameCase{"TrailingDot", L"C:\\tools\\tool.", L"tool"},
                    NameCase{"SpacesStay", L"C:\\x\\my editor.exe", L"my editor"},
                    NameCase{"NonAscii", L"C:\\x\\Zo\u00eb \u65e5\u672c.exe", L"Zo\u00eb \u65e5\u672c"}),
    [](const testing::TestParamInfo<NameCase>& info) { return std::string(info.param.name); });

struct NulCase {
  const char* name;
  std::wstring text;
  std::wstring trimmed;
};

class WithoutTrailingNuls : public testing::TestWithParam<NulCase> {};

TEST_P(WithoutTrailingNuls, KeepsEverythingUpToTheLastOtherCharacter) {
  EXPECT_EQ(withoutTrailingNuls(GetParam().text), GetParam().trimmed);
}

INSTANTIATE_TEST_SUITE_P(Texts, WithoutTrailingNuls,
                         testing::Values(NulCase{"Terminator", std::wstring(L"Notepad\0", 8), L"Notepad"},
                                         NulCase{"Padding", std::wstring(L"Notepad\0\0\0", 10), L"Notepad"},
                                         NulCase{"None", L"Notepad", L"Notepad"},
                                         NulCase{"OnlyNuls", std::wstring(3, L'\0'), L""}, NulCase{"Empty", L"", L""},
                                         NulCase{"InnerNulStays", std::wstring(L"a\0b\0", 4), std::wstring(L"a\0b", 3)},
                                         NulCase{"SpacesStay", std::wstring(L" Editor 2.1 \0", 13), L" Editor 2.1 "}),
                         [](const testing::TestParamInfo<NulCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vantrel::win32
