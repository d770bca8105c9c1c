#include "ui_thread_poster.h"

#include <mutex>
#include <system_error>
#include <utility>

namespace vantrel::win32 {
namespace {

constexpr wchar_t windowClassName[] = L"VantrelUiThreadPoster";
constexpr UINT runPendingMessage = WM_APP;

}  // namespace

UiThreadPoster::UiThreadPoster() {
  static std::once_flag registered;
  std::call_once(registered, [] {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = &UiThreadPoster::windowProcedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = windowClassName;
    RegisterClassExW(&windowClass);
  });
  m_window = CreateWindowExW(0, windowClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr),
                             nullptr);
  // Without the window nothing posted would ever run, and the callers would wait for answers for ever.
  if (!m_window) throw std::system_error(int(GetLastError()), std::system_category(), "UI thread poster window");
  SetWindowLongPtrW(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

UiThreadPoster::~UiThreadPoster() {
  // Run-messages still queued for the window are dropped by the message loop once the window is gone.
  DestroyWindow(m_window);
}

void UiThreadPoster::post(std::function<void()> task) {
  {
    const std::lock_guard lock(m_mutex);
    m_pending.push_back(std::move(task));
  }
  // One message per closure is more than needed, as each run takes all that waits, but never too few.
  PostMessageW(m_window, runPendingMessage, 0, 0);
}

void UiThreadPoster::runPending() {
  for (;;) {
    std::function<void()> task;
    {
      const std::lock_guard lock(m_mutex);
      if (m_pending.empty()) return;
      task = std::move(m_pending.front());
      m_pending.pop_front();
    }
    // Outside the lock: a closure may post again, and may run a message loop of its own.
    task();
  }
}

LRESULT CALLBACK UiThreadPoster::windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == runPendingMessage) {
    if (auto* poster = reinterpret_cast<UiThreadPoster*>(GetWindowLongPtrW(window, GWLP_USERDATA)))
      poster->runPending();
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace vantrel::win32
