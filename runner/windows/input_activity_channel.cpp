#include "input_activity_channel.h"

#include "channels/native_channels.h"

namespace vantrel::win32 {
namespace {

// The instance whose hooks and timer are active; the system's callbacks reach the counts only through it.
InputActivityChannel* currentInstance = nullptr;

constexpr UINT_PTR requestedTimerId = 1;
constexpr UINT tickPeriodMs = 1000;

}  // namespace

InputActivityChannel::InputActivityChannel(channels::Messenger& messenger)
    : m_channel(messenger, channels::NativeChannels::input) {
  m_channel.setStreamHandler({
      .onListen = [this](const channels::ChannelValue&,
                         std::unique_ptr<channels::EventSink> sink) { return listen(std::move(sink)); },
      .onCancel = [this](const channels::ChannelValue&) { return cancel(); },
  });
}

InputActivityChannel::~InputActivityChannel() {
  stop();
}

std::optional<channels::ChannelError> InputActivityChannel::listen(std::unique_ptr<channels::EventSink> sink) {
  m_sink = std::move(sink);
  currentInstance = this;
  m_counts.reset();
  const HINSTANCE module = GetModuleHandleW(nullptr);
  if (!m_keyboardHook) m_keyboardHook = SetWindowsHookExW(WH_KEYBOARD_LL, keyboardProc, module, 0);
  if (!m_mouseHook) m_mouseHook = SetWindowsHookExW(WH_MOUSE_LL, mouseProc, module, 0);
  // Without a window the requested id is only a hint; the system picks the one to kill the timer by.
  if (!m_timer) m_timer = SetTimer(nullptr, requestedTimerId, tickPeriodMs, tickProc);
  return std::nullopt;
}

std::optional<channels::ChannelError> InputActivityChannel::cancel() {
  stop();
  m_sink.reset();
  return std::nullopt;
}

void InputActivityChannel::stop() {
  if (m_keyboardHook) UnhookWindowsHookEx(m_keyboardHook);
  m_keyboardHook = nullptr;
  if (m_mouseHook) UnhookWindowsHookEx(m_mouseHook);
  m_mouseHook = nullptr;
  if (m_timer) KillTimer(nullptr, m_timer);
  m_timer = 0;
  if (currentInstance == this) currentInstance = nullptr;
}

// The app's listener may cancel the stream from inside the send, which destroys the sink: the counts are
// taken first and nothing is touched after the send.
void InputActivityChannel::sendCounts() {
  if (!m_sink || m_counts.isEmpty()) return;
  const channels::ChannelValue event(m_counts.payload());
  m_counts.reset();
  m_sink->success(event);
}

// The hooks see every key and pointer notification of the desktop: they count and forward at once, without
// allocating, sending messages or looking at what the notification carries.
LRESULT CALLBACK InputActivityChannel::keyboardProc(int code, WPARAM message, LPARAM data) {
  if (code == HC_ACTION && currentInstance && (message == WM_KEYDOWN || message == WM_SYSKEYDOWN)) {
    currentInstance->m_counts.countKeyStroke();
  }
  return CallNextHookEx(nullptr, code, message, data);
}

LRESULT CALLBACK InputActivityChannel::mouseProc(int code, WPARAM message, LPARAM data) {
  if (code == HC_ACTION && currentInstance) {
    switch (message) {
      case WM_MOUSEMOVE:
        currentInstance->m_counts.countMovement(GetTickCount());
        break;
      case WM_LBUTTONDOWN:
      case WM_RBUTTONDOWN:
      case WM_MBUTTONDOWN:
      case WM_XBUTTONDOWN:
        currentInstance->m_counts.countClick();
        break;
      case WM_MOUSEWHEEL:
      case WM_MOUSEHWHEEL:
        currentInstance->m_counts.countScroll();
        break;
      default:
        break;
    }
  }
  return CallNextHookEx(nullptr, code, message, data);
}

void CALLBACK InputActivityChannel::tickProc(HWND, UINT, UINT_PTR, DWORD) {
  if (currentInstance) currentInstance->sendCounts();
}

}  // namespace vantrel::win32
