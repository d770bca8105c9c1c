#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

// This test program carries the Windows program's own resources, so what it reads of itself is what Explorer,
// the window class and the loader read of vantrel_desktop.exe.
namespace {

std::wstring ownPath() {
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  return std::wstring(path, length);
}

std::vector<BYTE> ownVersionBlock() {
  const std::wstring path = ownPath();
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), nullptr);
  std::vector<BYTE> block(size);
  if (size == 0 || !GetFileVersionInfoW(path.c_str(), 0, size, block.data())) block.clear();
  return block;
}

std::wstring versionString(const std::vector<BYTE>& block, const wchar_t* name) {
  void* value = nullptr;
  UINT length = 0;
  const std::wstring query = std::wstring(L"\\StringFileInfo\\040904b0\\") + name;
  if (!VerQueryValueW(block.data(), query.c_str(), &value, &length) || length == 0) return {};
  return std::wstring(static_cast<const wchar_t*>(value), length - 1);
}

struct Field {
  const wchar_t* name;
  const wchar_t* value;
};

class VersionField : public testing::TestWithParam<Field> {};

TEST_P(VersionField, Reads) {
  const auto block = ownVersionBlock();
  ASSERT_FALSE(block.empty());
  EXPECT_EQ(versionString(block, GetParam().name), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(Fields, VersionField,
                         testing::Values(Field{L"FileVersion", L"1.0.0+13"}, Field{L"ProductVersion", L"1.0.0+13"},
                                         Field{L"FileDescription", L"vantrel_desktop"},
                                         Field{L"ProductName", L"vantrel_desktop"},
                                         Field{L"OriginalFilename", L"vantrel_desktop.exe"}));

TEST(ProgramResources, NumericVersionIsTheBuild) {
  const auto block = ownVersionBlock();
  ASSERT_FALSE(block.empty());
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  EXPECT_EQ(fixed->dwFileVersionMS, DWORD(MAKELONG(0, 1)));
  EXPECT_EQ(fixed->dwFileVersionLS, DWORD(MAKELONG(13, 0)));
}

#pragma pack(push, 2)
struct IconDirectoryEntry {
  BYTE width;
  BYTE height;
  BYTE colours;
  BYTE reserved;
  WORD planes;
  WORD bitCount;
  DWORD bytes;
  WORD id;
};
struct IconDirectory {
  WORD reserved;
  WORD type;
  WORD count;
  IconDirectoryEntry entries[1];
};
#pragma pack(pop)

TEST(ProgramResources, IconOneHundredOneHoldsEightSizes) {
  const HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(101), MAKEINTRESOURCEW(14) /* RT_GROUP_ICON */);
  ASSERT_TRUE(found);
  const auto* directory = static_cast<const IconDirectory*>(LockResource(LoadResource(nullptr, found)));
  std::vector<int> sizes;
  for (int i = 0; i < directory->count; ++i)
    sizes.push_back(directory->entries[i].width ? directory->entries[i].width : 256);
  EXPECT_EQ(sizes, (std::vector<int>{16, 20, 24, 32, 40, 48, 64, 256}));
  for (const int size : {16, 32, 48, 256}) {
    const HANDLE icon = LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(101), IMAGE_ICON, size, size, 0);
    EXPECT_TRUE(icon) << size;
    DestroyIcon(static_cast<HICON>(icon));
  }
}

TEST(ProgramResources, ManifestRunsAsInvokerPerMonitorAwareOnWindows10) {
  const HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24) /* RT_MANIFEST */);
  ASSERT_TRUE(found);
  const std::string manifest(static_cast<const char*>(LockResource(LoadResource(nullptr, found))),
                             SizeofResource(nullptr, found));
  EXPECT_NE(manifest.find(R"(level="asInvoker")"), std::string::npos);
  EXPECT_NE(manifest.find(">PerMonitorV2<"), std::string::npos);
  EXPECT_NE(manifest.find("{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"), std::string::npos);
}

}  // namespace
