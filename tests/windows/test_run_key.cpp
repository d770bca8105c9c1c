// The Run key under Wine's registry: the value written as Windows reads it at sign-in, read back and removed, for
// awkward program paths; and values under that name that are not this program's own, read as off and left alone.
#include "run_key_entry.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <optional>
#include <string>

namespace vantrel::win32 {
namespace {

struct Stored {
  DWORD type = REG_NONE;
  std::wstring text;
};

// The value as the registry holds it, read without the entry's own code.
std::optional<Stored> storedValue(const wchar_t* name = RunKeyEntry::kValueName) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, RunKeyEntry::kKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  Stored stored;
  DWORD size = 0;
  LSTATUS status = RegQueryValueExW(key, name, nullptr, &stored.type, nullptr, &size);
  if (status == ERROR_SUCCESS) {
    std::wstring buffer(size / sizeof(wchar_t) + 1, L'\0');
    status = RegQueryValueExW(key, name, nullptr, &stored.type, reinterpret_cast<BYTE*>(buffer.data()), &size);
    stored.text.assign(buffer.c_str());
  }
  RegCloseKey(key);
  if (status != ERROR_SUCCESS) return std::nullopt;
  return stored;
}

void store(DWORD type, const std::wstring& text, const wchar_t* name = RunKeyEntry::kValueName) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, RunKeyEntry::kKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExW(key, name, 0, type, reinterpret_cast<const BYTE*>(text.c_str()),
                           DWORD((text.size() + 1) * sizeof(wchar_t))),
            ERROR_SUCCESS);
  RegCloseKey(key);
}

void removeValue(const wchar_t* name) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, RunKeyEntry::kKey, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
  RegDeleteValueW(key, name);
  RegCloseKey(key);
}

constexpr wchar_t kNeighbour[] = L"SomeOtherApp";
// The flag the program hands the entry, LoginStart's own.
constexpr wchar_t kFlag[] = L"--autostart";

class RunKey : public testing::Test {
 protected:
  void SetUp() override {
    removeValue(RunKeyEntry::kValueName);
    store(REG_SZ, L"\"C:\\Program Files\\Other\\other.exe\" /background", kNeighbour);
  }
  void TearDown() override {
    removeValue(RunKeyEntry::kValueName);
    removeValue(kNeighbour);
  }
};

struct ProgramPath {
  const char* name;
  const wchar_t* path;
};

class RunKeyFor : public RunKey, public testing::WithParamInterface<ProgramPath> {};

TEST_P(RunKeyFor, StartsTheProgramByItsQuotedPathAndGoesAgain) {
  const RunKeyEntry entry(GetParam().path, kFlag);
  EXPECT_FALSE(entry.isOn());

  ASSERT_EQ(entry.turnOn(), L"");
  const std::optional<Stored> stored = storedValue();
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->type, DWORD(REG_SZ));
  EXPECT_EQ(stored->text, L"\"" + std::wstring(GetParam().path) + L"\" --autostart");
  EXPECT_TRUE(entry.isOn());
  // Windows compares paths without regard to case; another folder is another program.
  std::wstring upper = GetParam().path;
  CharUpperW(upper.data());
  EXPECT_TRUE(RunKeyEntry(upper, kFlag).isOn());
  EXPECT_FALSE(RunKeyEntry(std::wstring(GetParam().path) + L".old", kFlag).isOn());

  ASSERT_EQ(entry.turnOff(), L"");
  EXPECT_FALSE(storedValue());
  EXPECT_FALSE(entry.isOn());
  EXPECT_EQ(entry.turnOff(), L"");
  EXPECT_TRUE(storedValue(kNeighbour));
}

INSTANTIATE_TEST_SUITE_P(
    Paths, RunKeyFor,
    testing::Values(ProgramPath{"Plain", L"C:\\Vantrel\\vantrel_desktop.exe"},
                    ProgramPath{"Spaces", L"C:\\Program Files\\Vantrel Desktop\\vantrel_desktop.exe"},
                    ProgramPath{"Percents", L"C:\\Users\\dana\\100% %APPDATA%\\vantrel_desktop.exe"},
                    ProgramPath{"ShellCharacters", L"C:\\a&b^c (x86)\\it's;here\\vantrel_desktop.exe"},
                    ProgramPath{"NotAscii",
                                L"C:\\Users\\J\u00F6rg \u00C5str\u00F6m\\\u6642\u9593\\vantrel_desktop.exe"}),
    [](const testing::TestParamInfo<ProgramPath>& info) { return std::string(info.param.name); });

struct Foreign {
  const char* name;
  DWORD type;
  std::wstring text;
};

class ForeignValue : public RunKey, public testing::WithParamInterface<Foreign> {};

constexpr wchar_t kProgram[] = L"C:\\Program Files\\Vantrel\\vantrel_desktop.exe";

// Under our name but not starting this program: off, left by turning off, replaced by turning on.
TEST_P(ForeignValue, ReadsAsOffAndIsReplacedOnlyWhenTurnedOn) {
  store(GetParam().type, GetParam().text);
  const RunKeyEntry entry(kProgram, kFlag);
  EXPECT_FALSE(entry.isOn());

  ASSERT_EQ(entry.turnOff(), L"");
  const std::optional<Stored> kept = storedValue();
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->type, GetParam().type);
  EXPECT_EQ(kept->text, GetParam().text);

  ASSERT_EQ(entry.turnOn(), L"");
  EXPECT_TRUE(entry.isOn());
  const std::optional<Stored> replaced = storedValue();
  ASSERT_TRUE(replaced);
  EXPECT_EQ(replaced->type, DWORD(REG_SZ));
}

const std::wstring kOurCommand = L"\"" + std::wstring(kProgram) + L"\" --autostart";

INSTANTIATE_TEST_SUITE_P(
    Values, ForeignValue,
    testing::Values(Foreign{"AnotherCopy", REG_SZ, L"\"D:\\Old\\Vantrel\\vantrel_desktop.exe\" --autostart"},
                    Foreign{"WithoutTheFlag", REG_SZ, L"\"" + std::wstring(kProgram) + L"\""},
                    Foreign{"Expandable", REG_EXPAND_SZ, kOurCommand},
                    Foreign{"PastTheSizeOfOurs", REG_SZ, kOurCommand + std::wstring(40 * 1024, L' ')},
                    Foreign{"Empty", REG_SZ, L""}),
    [](const testing::TestParamInfo<Foreign>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vantrel::win32
