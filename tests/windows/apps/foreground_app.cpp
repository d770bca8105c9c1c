// A program that owns the foreground window while a test asks who does. It is started with two event names:
// it sets the first once its window is the foreground window and leaves when the second is set, or after 30
// seconds so that a test that died cannot leave it behind.
#include <windows.h>

#include <chrono>

namespace {

constexpr auto foregroundDeadline = std::chrono::seconds(10);
constexpr auto lifetime = std::chrono::seconds(30);

LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(window, message, wParam, lParam);
}

void dispatchWaiting() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

// Runs the message loop until `handle` is signalled or `deadline` has passed; true when signalled.
bool pumpUntilSignalled(HANDLE handle, std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) return false;
    const DWORD waited = MsgWaitForMultipleObjects(handle ? 1 : 0, &handle, FALSE, DWORD(left), QS_ALLINPUT);
    if (handle && waited == WAIT_OBJECT_0) return true;
    dispatchWaiting();
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, argv[1]);
  const HANDLE quit = OpenEventA(SYNCHRONIZE, FALSE, argv[2]);
  if (!ready || !quit) return 2;
  const auto end = std::chrono::steady_clock::now() + lifetime;

  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = windowProcedure;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = L"ForegroundTestWindow";
  if (!RegisterClassW(&windowClass)) return 3;
  const HWND window =
      CreateWindowExW(0, windowClass.lpszClassName, L"A title no one should report", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                      100, 100, 400, 300, nullptr, nullptr, instance, nullptr);
  if (!window) return 3;
  SetForegroundWindow(window);

  const auto foregroundBy = std::chrono::steady_clock::now() + foregroundDeadline;
  while (GetForegroundWindow() != window) {
    if (std::chrono::steady_clock::now() >= foregroundBy) return 4;
    pumpUntilSignalled(nullptr, std::chrono::steady_clock::now() + std::chrono::milliseconds(50));
    SetForegroundWindow(window);
  }
  SetEvent(ready);
  pumpUntilSignalled(quit, end);
  // Ending the process takes the window with it; destroying it first costs Wine two seconds of handing the focus on.
  return 0;
}
