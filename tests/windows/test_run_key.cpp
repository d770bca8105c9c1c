// The Run key under Wine's registry: the value written as Windows reads it at sign-in, read back and removed, for
// awkward program paths; values under that name that are not this program's own, read as off and left alone; and
// Task Manager's mark that switches the value off, read as off and taken away only by turning on.
#include "run_key_entry.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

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

using Bytes = std::vector<BYTE>;

// Task Manager's mark under our name, as the registry holds it.
std::optional<Bytes> storedMark(const wchar_t* name = RunKeyEntry::kValueName) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, RunKeyEntry::kApprovedKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  DWORD size = 0;
  LSTATUS status = RegQueryValueExW(key, name, nullptr, nullptr, nullptr, &size);
  Bytes bytes(size);
  if (status == ERROR_SUCCESS) status = RegQueryValueExW(key, name, nullptr, nullptr, bytes.data(), &size);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS) return std::nullopt;
  return bytes;
}

void storeMark(DWORD type, const Bytes& bytes, const wchar_t* name = RunKeyEntry::kValueName) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, RunKeyEntry::kApprovedKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                            nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExW(key, name, 0, type, bytes.data(), DWORD(bytes.size())), ERROR_SUCCESS);
  RegCloseKey(key);
}

void removeMark(const wchar_t* name) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, RunKeyEntry::kApprovedKey, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
  RegDeleteValueW(key, name);
  RegCloseKey(key);
}

// Task Manager's flags (an odd first byte: switched off), then when they were set.
Bytes mark(BYTE flags) {
  return {flags, 0, 0, 0, 0x80, 0x3c, 0x2f, 0x9a, 0x61, 0x4b, 0xda, 0x01};
}

constexpr wchar_t kNeighbour[] = L"SomeOtherApp";
// The flag the program hands the entry, LoginStart's own.
constexpr wchar_t kFlag[] = L"--autostart";

class RunKey : public testing::Test {
 protected:
  void SetUp() override {
    removeValue(RunKeyEntry::kValueName);
    removeMark(RunKeyEntry::kValueName);
    store(REG_SZ, L"\"C:\\Program Files\\Other\\other.exe\" /background", kNeighbour);
    storeMark(REG_BINARY, mark(0x03), kNeighbour);
  }
  void TearDown() override {
    removeValue(RunKeyEntry::kValueName);
    removeValue(kNeighbour);
    removeMark(RunKeyEntry::kValueName);
    removeMark(kNeighbour);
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

struct Mark {
  const char* name;
  DWORD type;
  Bytes bytes;
  // Whether Windows skips the value at sign-in: only for a switched-off mark of the form Task Manager writes.
  bool switchesOff;
};

class ApprovedMark : public RunKey, public testing::WithParamInterface<Mark> {};

// The user's switch in Task Manager wins over the value, until the app is turned on again; turning off leaves it.
TEST_P(ApprovedMark, ReadsAsWindowsDoesAndGoesOnlyWhenItSwitchesOffAndTheAppTurnsOn) {
  const RunKeyEntry entry(kProgram, kFlag);
  ASSERT_EQ(entry.turnOn(), L"");
  storeMark(GetParam().type, GetParam().bytes);
  EXPECT_EQ(entry.isOn(), !GetParam().switchesOff);

  ASSERT_EQ(entry.turnOff(), L"");
  EXPECT_FALSE(storedValue());
  EXPECT_EQ(storedMark(), GetParam().bytes);

  ASSERT_EQ(entry.turnOn(), L"");
  EXPECT_TRUE(entry.isOn());
  if (GetParam().switchesOff) {
    EXPECT_FALSE(storedMark());
  } else {
    EXPECT_EQ(storedMark(), GetParam().bytes);
  }
  EXPECT_EQ(storedMark(kNeighbour), mark(0x03));
}

Bytes longer(Bytes bytes) {
  bytes.push_back(0);
  return bytes;
}

INSTANTIATE_TEST_SUITE_P(Marks, ApprovedMark,
                         testing::Values(Mark{"SwitchedOffInTaskManager", REG_BINARY, mark(0x03), true},
                                         Mark{"SwitchedOnInTaskManager", REG_BINARY, mark(0x02), false},
                                         Mark{"ShorterThanTaskManagers", REG_BINARY, {0x03, 0, 0, 0}, false},
                                         Mark{"LongerThanTaskManagers", REG_BINARY, longer(mark(0x03)), false},
                                         Mark{"Empty", REG_BINARY, {}, false},
                                         Mark{"NotBinary", REG_DWORD, {0x03, 0, 0, 0}, false}),
                         [](const testing::TestParamInfo<Mark>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vantrel::win32
