#include "active_app_channel.h"
#include "support/message_pump.h"

#include "channels/channel_value.h"
#include "channels/messenger.h"
#include "channels/method_channel.h"
#include "channels/method_response.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <winternl.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

namespace vantrel::channels {

void PrintTo(const MethodResponse& response, std::ostream* out) {
  *out << response.describe();
}

}  // namespace vantrel::channels

// CreateProcessW will not start an image whose path has MAX_PATH characters or more; the native call underneath it
// does, and it is all the tests use so that every program starts the same way. Declared here because mingw-w64's
// headers leave these out.
namespace {

struct UserProcessInformation {
  ULONG size;
  HANDLE process;
  HANDLE thread;
  CLIENT_ID client;
  // SECTION_IMAGE_INFORMATION, which the tests never read.
  BYTE image[64];
};

}  // namespace

extern "C" {
NTSTATUS NTAPI RtlCreateProcessParameters(RTL_USER_PROCESS_PARAMETERS** parameters, UNICODE_STRING* imagePath,
                                          UNICODE_STRING* dllPath, UNICODE_STRING* currentDirectory,
                                          UNICODE_STRING* commandLine, void* environment, UNICODE_STRING* windowTitle,
                                          UNICODE_STRING* desktop, UNICODE_STRING* shellInfo,
                                          UNICODE_STRING* runtimeData);
NTSTATUS NTAPI RtlDestroyProcessParameters(RTL_USER_PROCESS_PARAMETERS* parameters);
NTSTATUS NTAPI RtlCreateUserProcess(UNICODE_STRING* ntImagePath, ULONG attributes,
                                    RTL_USER_PROCESS_PARAMETERS* parameters, void* processSecurity,
                                    void* threadSecurity, HANDLE parent, BOOLEAN inheritHandles, HANDLE debugPort,
                                    HANDLE exceptionPort, UserProcessInformation* information);
}

namespace vantrel::win32 {
namespace {

using namespace std::chrono_literals;
using channels::ChannelValue;
using channels::MethodResponse;

// Asks "com.vantrel.system" as the app does, with arguments the channel has to ignore. The answer has to be there
// when invokeMethod returns.
MethodResponse ask(channels::Messenger& messenger, std::string method) {
  const channels::MethodChannel system(messenger, "com.vantrel.system");
  std::optional<MethodResponse> answer;
  system.invokeMethod(std::move(method), ChannelValue::Map{{"window", 7}, {"title", "ignored"}},
                      [&](MethodResponse response) { answer = std::move(response); });
  EXPECT_TRUE(answer) << "not answered before the handler returned";
  return answer.value_or(MethodResponse::failure({"unanswered", "", nullptr}));
}

std::wstring testProgramFolder() {
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  return std::filesystem::path(std::wstring(path, length)).parent_path().wstring();
}

// A folder of its own under the temporary folder, removed with everything in it.
class ScratchFolder {
 public:
  ScratchFolder() {
    static int count = 0;
    wchar_t temporary[MAX_PATH + 1];
    GetTempPathW(MAX_PATH + 1, temporary);
    m_path = std::wstring(temporary) + L"active-app-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
             std::to_wstring(++count);
    std::filesystem::create_directories(m_path);
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::wstring& path() const { return m_path; }

  // Copies a program built beside the tests to `relativePath` in this folder (making the folders on the way) and
  // returns the copy's full path.
  std::wstring copyProgram(const std::wstring& program, const std::wstring& relativePath) const {
    const std::wstring copy = m_path + L"\\" + relativePath;
    std::filesystem::create_directories(std::filesystem::path(copy).parent_path());
    std::filesystem::copy_file(testProgramFolder() + L"\\" + program, copy);
    return copy;
  }

 private:
  std::wstring m_path;
};

HANDLE createEvent(const std::wstring& name) {
  return CreateEventW(nullptr, TRUE, FALSE, name.c_str());
}

// One of the programs from tests/windows/apps, run until its window is the foreground window. It is told to leave
// when this goes away, and ended if it does not.
class ForegroundProgram {
 public:
  ForegroundProgram() {
    static int count = 0;
    const std::wstring prefix =
        L"active-app-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++count);
    m_readyName = prefix + L"-ready";
    m_quitName = prefix + L"-quit";
    m_ready = createEvent(m_readyName);
    m_quit = createEvent(m_quitName);
  }
  ~ForegroundProgram() {
    if (m_process) {
      SetEvent(m_quit);
      if (!test::pumpUntil([&] { return WaitForSingleObject(m_process, 0) == WAIT_OBJECT_0; }, 10s)) {
        TerminateProcess(m_process, 1);
        WaitForSingleObject(m_process, 5000);
      }
      CloseHandle(m_process);
    }
    CloseHandle(m_ready);
    CloseHandle(m_quit);
  }
  ForegroundProgram(const ForegroundProgram&) = delete;
  ForegroundProgram& operator=(const ForegroundProgram&) = delete;

  testing::AssertionResult start(const std::wstring& image) {
    if (!m_ready || !m_quit) return testing::AssertionFailure() << "no events: " << GetLastError();
    const std::wstring commandLine = L"\"" + image + L"\" " + m_readyName + L" " + m_quitName;
    const std::wstring ntImage = L"\\??\\" + image;
    UNICODE_STRING imageString, ntImageString, commandLineString;
    RtlInitUnicodeString(&imageString, image.c_str());
    RtlInitUnicodeString(&ntImageString, ntImage.c_str());
    RtlInitUnicodeString(&commandLineString, commandLine.c_str());
    RTL_USER_PROCESS_PARAMETERS* parameters = nullptr;
    NTSTATUS status = RtlCreateProcessParameters(&parameters, &imageString, nullptr, nullptr, &commandLineString,
                                                 nullptr, nullptr, nullptr, nullptr, nullptr);
    if (status != 0) return testing::AssertionFailure() << "no process parameters: " << std::hex << status;
    UserProcessInformation information{};
    information.size = sizeof(information);
    status = RtlCreateUserProcess(&ntImageString, OBJ_CASE_INSENSITIVE, parameters, nullptr, nullptr, nullptr, FALSE,
                                  nullptr, nullptr, &information);
    RtlDestroyProcessParameters(parameters);
    if (status != 0) return testing::AssertionFailure() << "not started: " << std::hex << status;
    m_process = information.process;
    ResumeThread(information.thread);
    CloseHandle(information.thread);

    const bool ready = test::pumpUntil(
        [&] {
          return WaitForSingleObject(m_ready, 0) == WAIT_OBJECT_0 || WaitForSingleObject(m_process, 0) == WAIT_OBJECT_0;
        },
        15s);
    if (WaitForSingleObject(m_ready, 0) == WAIT_OBJECT_0) return testing::AssertionSuccess();
    DWORD exitCode = 0;
    GetExitCodeProcess(m_process, &exitCode);
    return testing::AssertionFailure() << (ready ? "ended with " : "not in the foreground in time, state ") << exitCode;
  }

  // The image path as the system reports it, read in full whatever its length.
  std::wstring reportedImagePath() const {
    wchar_t path[2048];
    DWORD size = DWORD(std::size(path));
    if (!QueryFullProcessImageNameW(m_process, 0, path, &size)) return {};
    return std::wstring(path, size);
  }

 private:
  std::wstring m_readyName;
  std::wstring m_quitName;
  HANDLE m_ready = nullptr;
  HANDLE m_quit = nullptr;
  HANDLE m_process = nullptr;
};

class ActiveApp : public testing::Test {
 protected:
  channels::Messenger m_messenger;
  ActiveAppChannel m_channel{m_messenger};
  ScratchFolder m_folder;
};

struct ProgramCase {
  const char* name;
  // Built beside the tests.
  std::wstring program;
  // The file name it is copied to and run as.
  std::wstring runAs;
  ChannelValue answer;

  friend void PrintTo(const ProgramCase& c, std::ostream* out) { *out << c.name; }
};

class ForegroundProgramName : public ActiveApp, public testing::WithParamInterface<ProgramCase> {};

TEST_P(ForegroundProgramName, IsTheDescriptionElseTheFileName) {
  ForegroundProgram program;
  ASSERT_TRUE(program.start(m_folder.copyProgram(GetParam().program, GetParam().runAs)));

  EXPECT_EQ(ask(m_messenger, "getActiveApp"), MethodResponse::success(GetParam().answer));
}

INSTANTIATE_TEST_SUITE_P(
    Programs, ForegroundProgramName,
    testing::Values(
        // Run under a file name of its own, so that the answer can only have come from the description.
        ProgramCase{"Description", L"foreground_app_described.exe", L"editor.exe", "Vantrel Test Editor 2.1"},
        ProgramCase{"NoVersionResource", L"foreground_app_plain.exe", L"build.runner.exe", "build.runner"},
        ProgramCase{"NoExtension", L"foreground_app_plain.exe", L"tool", "tool"},
        ProgramCase{"NonAsciiFileName", L"foreground_app_plain.exe", L"Zo\u00eb \u65e5\u672c.exe",
                    "Zo\xc3\xab \xe6\x97\xa5\xe6\x9c\xac"},
        ProgramCase{"DescriptionOfOnlyNuls", L"foreground_app_nul_description.exe", L"blank.exe", "blank"},
        // The first language listed has no description; another language's is not used.
        ProgramCase{"DescriptionOnlyInAnotherLanguage", L"foreground_app_foreign_description.exe", L"foreign.exe",
                    "foreign"},
        ProgramCase{"DescriptionLongerThanTheResource", L"foreground_app_oversized_description.exe", L"broken.exe",
                    "broken"},
        ProgramCase{"ImageNamedDotExe", L"foreground_app_plain.exe", L".exe", nullptr}),
    [](const testing::TestParamInfo<ProgramCase>& info) { return std::string(info.param.name); });

struct PathCase {
  const char* name;
  std::size_t length;
  ChannelValue answer;

  friend void PrintTo(const PathCase& c, std::ostream* out) { *out << c.name; }
};

class LongImagePath : public ActiveApp, public testing::WithParamInterface<PathCase> {};

// 260 UTF-16 units hold a path of 259 characters and its terminator; a longer path is not read in part.
TEST_P(LongImagePath, FitsUpTo259Characters) {
  const std::wstring fileName = L"long.exe";
  const std::size_t folderLength = GetParam().length - m_folder.path().size() - 2 - fileName.size();
  const std::wstring image =
      m_folder.copyProgram(L"foreground_app_plain.exe", std::wstring(folderLength, L'f') + L"\\" + fileName);
  ForegroundProgram program;
  ASSERT_TRUE(program.start(image));
  ASSERT_EQ(program.reportedImagePath().size(), GetParam().length) << "the test's premise";

  EXPECT_EQ(ask(m_messenger, "getActiveApp"), MethodResponse::success(GetParam().answer));
}

INSTANTIATE_TEST_SUITE_P(Lengths, LongImagePath,
                         testing::Values(PathCase{"Of259Characters", 259, "long"},
                                         PathCase{"Of260Characters", 260, nullptr}),
                         [](const testing::TestParamInfo<PathCase>& info) { return std::string(info.param.name); });

TEST_F(ActiveApp, IsNullWithoutAForegroundWindow) {
  {
    ForegroundProgram program;
    ASSERT_TRUE(program.start(m_folder.copyProgram(L"foreground_app_described.exe", L"editor.exe")));
  }
  // Under Wine on a display without a window manager nothing takes the foreground once its owner has gone.
  ASSERT_TRUE(test::pumpUntil([] { return GetForegroundWindow() == nullptr; }, 5s)) << "the test's premise";

  EXPECT_EQ(ask(m_messenger, "getActiveApp"), MethodResponse::success(nullptr));
}

struct MethodCase {
  const char* name;
  const char* method;

  friend void PrintTo(const MethodCase& c, std::ostream* out) { *out << c.name; }
};

class OtherMethod : public ActiveApp, public testing::WithParamInterface<MethodCase> {};

TEST_P(OtherMethod, IsNotImplemented) {
  EXPECT_EQ(ask(m_messenger, GetParam().method), MethodResponse::notImplemented());
}

INSTANTIATE_TEST_SUITE_P(Names, OtherMethod,
                         testing::Values(MethodCase{"AnotherName", "getActiveWindow"},
                                         MethodCase{"OtherCase", "GetActiveApp"},
                                         MethodCase{"TrailingSpace", "getActiveApp "}, MethodCase{"Empty", ""}),
                         [](const testing::TestParamInfo<MethodCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vantrel::win32
