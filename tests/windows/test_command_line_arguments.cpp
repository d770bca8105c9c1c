#include "command_line_arguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantrel::win32 {
namespace {

struct Case {
  const char* name;
  std::wstring commandLine;
  std::vector<std::string> arguments;
};

class EntrypointArguments : public testing::TestWithParam<Case> {};

TEST_P(EntrypointArguments, AreTheUtf8ArgumentsAfterTheProgram) {
  EXPECT_EQ(entrypointArguments(GetParam().commandLine.c_str()), GetParam().arguments);
}

// The program's path comes first and is never passed on; quoting follows the system's rules.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, EntrypointArguments,
    testing::Values(
        Case{"ProgramOnly", L"C:\\Vantrel\\vantrel_desktop.exe", {}},
        Case{"Plain",
             L"vantrel_desktop.exe --service-origin http://127.0.0.1:8787",
             {"--service-origin", "http://127.0.0.1:8787"}},
        Case{"QuotedWithSpaces",
             L"\"C:\\Program Files\\Vantrel\\vantrel_desktop.exe\" \"two words\" x",
             {"two words", "x"}},
        Case{"EmptyStaysEmpty", L"vantrel_desktop.exe \"\" after", {"", "after"}},
        Case{"NonAscii",
             L"vantrel_desktop.exe Zo\u00eb \u65e5\u672c \U0001F600",
             {"Zo\xc3\xab", "\xe6\x97\xa5\xe6\x9c\xac", "\xf0\x9f\x98\x80"}},
        // Only the argument that is not valid UTF-16 is lost; its neighbours arrive as they are.
        Case{"UnpairedHighSurrogate", std::wstring(L"vantrel_desktop.exe a") + wchar_t(0xD83D) + L"b c", {"", "c"}},
        Case{"UnpairedLowSurrogate", std::wstring(L"vantrel_desktop.exe ") + wchar_t(0xDE00), {""}}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vantrel::win32
