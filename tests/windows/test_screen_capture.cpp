#include "channels/channel_value.h"
#include "channels/messenger.h"
#include "channels/method_channel.h"
#include "channels/method_response.h"
#include "gdiplus_session.h"
#include "screen_capture_channel.h"
#include "support/message_pump.h"
#include "utf_text.h"

#include <windows.h>

#include <objidl.h>

#include <gdiplus.h>
#include <gtest/gtest.h>
#include <tlhelp32.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace vantrel::win32 {
namespace {

using channels::ChannelError;
using channels::ChannelValue;
using channels::MethodResponse;
using namespace std::chrono_literals;

// Encoding a whole desktop under Wine on a busy machine takes a while; a lost answer takes for ever.
constexpr auto answerDeadline = 30s;

ChannelValue capturePath(std::string path) {
  return ChannelValue::Map{{"path", std::move(path)}};
}

// The process's threads, by id.
std::set<DWORD> processThreads() {
  std::set<DWORD> threads;
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  THREADENTRY32 entry{};
  entry.dwSize = sizeof(entry);
  for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
    if (entry.th32OwnerProcessID == GetCurrentProcessId()) threads.insert(entry.th32ThreadID);
  }
  CloseHandle(snapshot);
  return threads;
}

// A directory of the test's own under the temporary directory, removed with its contents afterwards.
class TemporaryDirectory {
 public:
  TemporaryDirectory() {
    static int made = 0;
    wchar_t temp[MAX_PATH + 1];
    GetTempPathW(MAX_PATH + 1, temp);
    m_path = std::filesystem::path(temp) /
             (L"vantrel-capture-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++made));
    std::filesystem::create_directories(m_path);
  }
  ~TemporaryDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
  }

  // The path of `name` in the directory, in UTF-8 with backslashes, as the app passes it.
  std::string file(std::string_view name) const { return toUtf8(m_path.wstring() + L"\\") + std::string(name); }
  bool isEmpty() const { return std::filesystem::is_empty(m_path); }

 private:
  std::filesystem::path m_path;
};

// A topmost borderless window of one colour, so that a capture can be checked for what was really on screen.
class SolidWindow {
 public:
  SolidWindow(RECT area, COLORREF colour) : m_area(area), m_colour(colour), m_brush(CreateSolidBrush(colour)) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hbrBackground = m_brush;
    windowClass.lpszClassName = L"VantrelCaptureTestSolidWindow";
    RegisterClassExW(&windowClass);
    m_window = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, windowClass.lpszClassName, L"", WS_POPUP, area.left,
                               area.top, area.right - area.left, area.bottom - area.top, nullptr, nullptr,
                               windowClass.hInstance, nullptr);
    ShowWindow(m_window, SW_SHOWNOACTIVATE);
    UpdateWindow(m_window);
  }
  ~SolidWindow() {
    DestroyWindow(m_window);
    UnregisterClassW(L"VantrelCaptureTestSolidWindow", GetModuleHandleW(nullptr));
    DeleteObject(m_brush);
  }
  bool isShown() const { return m_window && IsWindowVisible(m_window); }
  // Whether the screen shows the window's colour at its inner corners: the display draws it a moment after it is
  // shown, later on a busy machine.
  bool isDrawn() const {
    HDC screen = GetDC(nullptr);
    const bool drawn = GetPixel(screen, m_area.left + 1, m_area.top + 1) == m_colour &&
                       GetPixel(screen, m_area.right - 2, m_area.bottom - 2) == m_colour;
    ReleaseDC(nullptr, screen);
    return drawn;
  }

 private:
  RECT m_area;
  COLORREF m_colour;
  HBRUSH m_brush;
  HWND m_window = nullptr;
};

// A PNG file as the test reads it: the header by hand, the pixels through GDI+.
class PngFile {
 public:
  explicit PngFile(const std::wstring& path) : m_path(path) {
    std::ifstream file(std::filesystem::path(path), std::ios::binary);
    m_bytes.assign(std::istreambuf_iterator<char>(file), {});
  }

  bool hasSignature() const { return m_bytes.size() >= 8 && m_bytes.substr(0, 8) == "\x89PNG\r\n\x1a\n"; }
  // From the IHDR chunk, which a PNG file has first.
  std::uint32_t width() const { return bigEndianAt(16); }
  std::uint32_t height() const { return bigEndianAt(20); }

  // 0xAARRGGBB; nullopt when GDI+ cannot decode the file.
  std::optional<std::uint32_t> pixel(int x, int y) const {
    namespace flat = Gdiplus::DllExports;
    Gdiplus::GpBitmap* bitmap = nullptr;
    if (flat::GdipCreateBitmapFromFile(m_path.c_str(), &bitmap) != Gdiplus::Ok) return std::nullopt;
    Gdiplus::ARGB colour = 0;
    const bool read = flat::GdipBitmapGetPixel(bitmap, x, y, &colour) == Gdiplus::Ok;
    flat::GdipDisposeImage(bitmap);
    return read ? std::optional<std::uint32_t>(colour) : std::nullopt;
  }

 private:
  std::uint32_t bigEndianAt(std::size_t offset) const {
    if (m_bytes.size() < offset + 4) return 0;
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<unsigned char>(m_bytes[offset + i]);
    return value;
  }

  std::wstring m_path;
  std::string m_bytes;
};

// Stands in for a file that is written no faster than the test reads it: a save into this pipe stays inside
// its first write until the test opens the gate, however quick the encoder is. A drainer thread of its own takes
// the bytes once the gate is open, and opens it by itself after a while, so that a save wrongly made on the UI
// thread fails the test instead of hanging it. Duplex, because GDI+ opens the files it saves for reading too.
class GatedPipe {
 public:
  GatedPipe() {
    static int made = 0;
    m_base = L"\\\\.\\pipe\\vantrel-capture-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++made);
    m_pipe = CreateNamedPipeW((m_base + L"_mon0.png").c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 0, 1,
                              0, nullptr);
    m_drainer = std::thread([this] {
      WaitForSingleObject(m_gate, 10'000);
      m_drained = drain(answerDeadline);
    });
  }
  ~GatedPipe() {
    open();
    if (m_drainer.joinable()) m_drainer.join();
    CloseHandle(m_pipe);
    CloseHandle(m_gate);
  }

  bool isOpen() const { return m_pipe != INVALID_HANDLE_VALUE; }
  // The base path to capture to, and the one file the capture of one monitor writes.
  std::string base() const { return toUtf8(m_base + L".png"); }
  std::string file() const { return toUtf8(m_base + L"_mon0.png"); }

  // A writer has connected and is waiting for its bytes to be taken.
  bool writerIsWaiting() const {
    DWORD available = 0;
    return PeekNamedPipe(m_pipe, nullptr, 0, nullptr, &available, nullptr) && available > 0;
  }

  void open() { SetEvent(m_gate); }

  // What the writer sent, once it has closed its end; nullopt when it did not close in time.
  std::optional<std::string> received() {
    open();
    m_drainer.join();
    return m_drained ? std::optional(m_bytes) : std::nullopt;
  }

 private:
  bool drain(std::chrono::milliseconds deadline) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (std::chrono::steady_clock::now() < end) {
      DWORD available = 0;
      if (!PeekNamedPipe(m_pipe, nullptr, 0, nullptr, &available, nullptr)) return GetLastError() == ERROR_BROKEN_PIPE;
      if (available == 0) {
        Sleep(5);
        continue;
      }
      std::string chunk(available, '\0');
      DWORD read = 0;
      if (!ReadFile(m_pipe, chunk.data(), available, &read, nullptr)) return GetLastError() == ERROR_BROKEN_PIPE;
      m_bytes.append(chunk, 0, read);
    }
    return false;
  }

  std::wstring m_base;
  HANDLE m_pipe = INVALID_HANDLE_VALUE;
  HANDLE m_gate = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::string m_bytes;
  bool m_drained = false;
  std::thread m_drainer;
};

// The app's side of one call.
struct Reply {
  int count = 0;
  std::optional<MethodResponse> response;
  DWORD thread = 0;
};

class ScreenCaptureTest : public testing::Test {
 protected:
  std::shared_ptr<Reply> call(const std::string& method, const ChannelValue& arguments) {
    auto reply = std::make_shared<Reply>();
    m_app.invokeMethod(method, arguments, [reply](MethodResponse response) {
      ++reply->count;
      reply->response = std::move(response);
      reply->thread = GetCurrentThreadId();
    });
    return reply;
  }

  // The answer, once the message loop has delivered it.
  MethodResponse answer(const std::string& method, const ChannelValue& arguments) {
    const auto reply = call(method, arguments);
    EXPECT_TRUE(test::pumpUntil([&] { return reply->count > 0; }, answerDeadline)) << "no answer";
    return reply->response.value_or(MethodResponse::failure({"test", "no answer", {}}));
  }

  channels::Messenger m_messenger;
  std::optional<ScreenCaptureChannel> m_native{std::in_place, m_messenger};
  channels::MethodChannel m_app{m_messenger, "com.vantrel.screenshot"};
  TemporaryDirectory m_directory;
};

struct RefusedCall {
  const char* name;
  std::string method;
  ChannelValue arguments;
  MethodResponse response;
};

MethodResponse badArgs(const char* message) {
  return MethodResponse::failure(ChannelError{"bad_args", message, {}});
}

class RefusedCalls : public ScreenCaptureTest, public testing::WithParamInterface<RefusedCall> {};

TEST_P(RefusedCalls, AnswerWhatWasWrong) {
  EXPECT_EQ(answer(GetParam().method, GetParam().arguments), GetParam().response);
}

// Where a path is given it is a usable one, so that only the check itself can stop the capture.
INSTANTIATE_TEST_SUITE_P(
    Calls, RefusedCalls,
    testing::Values(RefusedCall{"OtherMethod", "screenshot", capturePath("C:\\windows\\temp\\x.png"),
                                MethodResponse::notImplemented()},
                    RefusedCall{"MethodNameCaseMatters", "Capture", capturePath("C:\\windows\\temp\\x.png"),
                                MethodResponse::notImplemented()},
                    RefusedCall{"NoArguments", "capture", {}, badArgs("Expected a { path } map")},
                    RefusedCall{"ListOfPath", "capture", ChannelValue::List{"C:\\windows\\temp\\x.png"},
                                badArgs("Expected a { path } map")},
                    RefusedCall{"BarePath", "capture", "C:\\windows\\temp\\x.png", badArgs("Expected a { path } map")},
                    RefusedCall{"MapWithoutPath", "capture", ChannelValue::Map{{"file", "C:\\windows\\temp\\x.png"}},
                                badArgs("Missing 'path'")},
                    RefusedCall{"PathNotText", "capture", ChannelValue::Map{{"path", 5}}, badArgs("Missing 'path'")},
                    RefusedCall{"PathEmpty", "capture", capturePath(""), badArgs("Missing 'path'")}),
    [](const testing::TestParamInfo<RefusedCall>& info) { return std::string(info.param.name); });

TEST_F(ScreenCaptureTest, WritesWhatIsOnTheScreenAsOnePngOfTheWholeDesktop) {
  const RECT area{300, 200, 420, 290};
  const SolidWindow window(area, RGB(20, 180, 60));
  ASSERT_TRUE(window.isShown());
  ASSERT_TRUE(test::pumpUntil([&] { return window.isDrawn(); }, answerDeadline));

  const std::string file = m_directory.file("s_mon0.png");
  EXPECT_EQ(answer("capture", capturePath(m_directory.file("s.png"))),
            MethodResponse::success(ChannelValue::List{file}));

  const PngFile png(toUtf16(file));
  ASSERT_TRUE(png.hasSignature());
  EXPECT_EQ(png.width(), std::uint32_t(GetSystemMetrics(SM_CXSCREEN)));
  EXPECT_EQ(png.height(), std::uint32_t(GetSystemMetrics(SM_CYSCREEN)));
  // Corners just inside the window, and just outside it: the picture is the screen, not shifted or scaled.
  constexpr std::uint32_t green = 0xFF14B43C;
  EXPECT_EQ(png.pixel(area.left + 1, area.top + 1), green);
  EXPECT_EQ(png.pixel(area.right - 2, area.bottom - 2), green);
  EXPECT_NE(png.pixel(area.left - 2, area.top - 2), green);
  EXPECT_NE(png.pixel(area.right + 1, area.bottom + 1), green);
}

struct NamedCapture {
  const char* name;
  std::string base;
  std::string file;
};

class NamedCaptures : public ScreenCaptureTest, public testing::WithParamInterface<NamedCapture> {};

TEST_P(NamedCaptures, AnswerTheUtf8PathOfTheFileWritten) {
  const std::string file = m_directory.file(GetParam().file);
  EXPECT_EQ(answer("capture", capturePath(m_directory.file(GetParam().base))),
            MethodResponse::success(ChannelValue::List{file}));
  EXPECT_TRUE(PngFile(toUtf16(file)).hasSignature());
}

INSTANTIATE_TEST_SUITE_P(
    Bases, NamedCaptures,
    testing::Values(NamedCapture{"NoExtension", "shot", "shot_mon0.png"},
                    NamedCapture{"OtherExtension", "frame.jpg", "frame_mon0.jpg"},
                    NamedCapture{"NonAscii", "Zo\xc3\xab \xe6\x97\xa5\xe6\x9c\xac.png",
                                 "Zo\xc3\xab \xe6\x97\xa5\xe6\x9c\xac_mon0.png"},
                    // Not refused: the file is written under the replaced name, and that is the name answered.
                    NamedCapture{"InvalidUtf8",
                                 "a\xff"
                                 "b.png",
                                 "a\xef\xbf\xbd"
                                 "b_mon0.png"}),
    [](const testing::TestParamInfo<NamedCapture>& info) { return std::string(info.param.name); });

TEST_F(ScreenCaptureTest, MissingDirectoryAnswersAnEmptyList) {
  EXPECT_EQ(answer("capture", capturePath(m_directory.file("missing\\s.png"))),
            MethodResponse::success(ChannelValue::List{}));
  EXPECT_TRUE(m_directory.isEmpty());
}

TEST_F(ScreenCaptureTest, AnswerComesThroughTheMessageLoopWhileTheFileIsWritten) {
  GatedPipe pipe;
  ASSERT_TRUE(pipe.isOpen());
  const auto reply = call("capture", capturePath(pipe.base()));
  EXPECT_EQ(reply->count, 0) << "answered inside the call";

  // The save is under way and held by the pipe, while this thread goes on dispatching messages.
  EXPECT_TRUE(test::pumpUntil([&] { return pipe.writerIsWaiting(); }, answerDeadline));
  test::pumpFor(200ms);
  EXPECT_EQ(reply->count, 0) << "answered before the file was written";

  pipe.open();
  ASSERT_TRUE(test::pumpUntil([&] { return reply->count > 0; }, answerDeadline));
  EXPECT_EQ(reply->response, MethodResponse::success(ChannelValue::List{pipe.file()}));
  EXPECT_EQ(reply->thread, GetCurrentThreadId());
  EXPECT_EQ(pipe.received().value_or("").substr(0, 8), "\x89PNG\r\n\x1a\n");
  test::pumpFor(100ms);
  EXPECT_EQ(reply->count, 1);
}

TEST_F(ScreenCaptureTest, DestroyedWhileWritingStillAnswersOnceOnTheUiThread) {
  // Threads that the system starts on first use of the encoder are not the channel's.
  EXPECT_TRUE(answer("capture", capturePath(m_directory.file("warm.png"))).isSuccess());
  const std::set<DWORD> threadsBefore = processThreads();

  GatedPipe pipe;
  ASSERT_TRUE(pipe.isOpen());
  const auto reply = call("capture", capturePath(pipe.base()));
  ASSERT_TRUE(test::pumpUntil([&] { return pipe.writerIsWaiting(); }, answerDeadline));

  // The gate opens only once the destructor is waiting for the worker.
  std::thread opener([&] {
    Sleep(300);
    pipe.open();
  });
  m_native.reset();
  opener.join();

  EXPECT_TRUE(pipe.received().has_value());
  EXPECT_EQ(reply->count, 1);
  EXPECT_EQ(reply->response, MethodResponse::success(ChannelValue::List{pipe.file()}));
  EXPECT_EQ(reply->thread, GetCurrentThreadId());
  test::pumpFor(100ms);
  EXPECT_EQ(reply->count, 1);
  const std::set<DWORD> threadsAfter = processThreads();
  EXPECT_TRUE(std::includes(threadsBefore.begin(), threadsBefore.end(), threadsAfter.begin(), threadsAfter.end()))
      << threadsAfter.size() << " threads after, " << threadsBefore.size() << " before";
}

}  // namespace
}  // namespace vantrel::win32
