#include "capture_file_name.h"

#include <gtest/gtest.h>

#include <string>

namespace vantrel::win32 {
namespace {

struct Case {
  const char* name;
  std::wstring base;
  int index;
  std::wstring fileName;
};

class CaptureFileNameOf : public testing::TestWithParam<Case> {};

TEST_P(CaptureFileNameOf, BaseAndIndex) {
  EXPECT_EQ(CaptureFileName(GetParam().base, GetParam().index), GetParam().fileName);
}

INSTANTIATE_TEST_SUITE_P(
    Bases, CaptureFileNameOf,
    testing::Values(Case{"PngExtension", L"C:\\shots\\s_1700000000.png", 0, L"C:\\shots\\s_1700000000_mon0.png"},
                    Case{"ForwardSlash", L"C:\\shots/s_1700000000.png", 1, L"C:\\shots/s_1700000000_mon1.png"},
                    Case{"NoExtension", L"C:\\shots\\capture", 2, L"C:\\shots\\capture_mon2.png"},
                    Case{"DotInDirectoryOnly", L"C:\\my.shots\\capture", 0, L"C:\\my.shots\\capture_mon0.png"},
                    // The content is PNG whatever the name says; the app chose the name.
                    Case{"OtherExtensionKept", L"C:\\shots\\frame.jpg", 0, L"C:\\shots\\frame_mon0.jpg"},
                    Case{"DotInDirectoryAndFile", L"C:\\my.shots\\s.png", 3, L"C:\\my.shots\\s_mon3.png"},
                    Case{"DotInDirectoryBehindSlash", L"C:/my.shots/capture", 0, L"C:/my.shots/capture_mon0.png"},
                    Case{"OnlyTheLastDot", L"C:\\shots\\s.tar.gz", 0, L"C:\\shots\\s.tar_mon0.gz"},
                    Case{"IndexUnpadded", L"C:\\shots\\s.png", 12, L"C:\\shots\\s_mon12.png"},
                    Case{"NoDirectory", L"s.png", 0, L"s_mon0.png"},
                    Case{"TrailingSeparatorAfterDot", L"C:\\shots.d\\", 0, L"C:\\shots.d\\_mon0.png"},
                    Case{"Empty", L"", 0, L"_mon0.png"}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vantrel::win32
