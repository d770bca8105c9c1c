#pragma once

#include <windows.h>

#include <deque>
#include <functional>
#include <mutex>

namespace vantrel::win32 {

// Hands work from other threads to the thread that made the poster (the UI thread): post() may be called from
// any thread, and the posted closures run in order on the UI thread the next time its message loop dispatches,
// through a message-only window of the poster's own.
//
// Closures still waiting when the poster is destroyed are dropped without running; an owner whose workers post
// outcomes that must not be lost stops the workers and calls runPending() first.
class UiThreadPoster {
 public:
  UiThreadPoster();
  ~UiThreadPoster();
  UiThreadPoster(const UiThreadPoster&) = delete;
  UiThreadPoster& operator=(const UiThreadPoster&) = delete;

  void post(std::function<void()> task);

  // Runs, on the UI thread, everything posted so far, including what those closures post in turn.
  void runPending();

 private:
  static LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  HWND m_window = nullptr;
  std::mutex m_mutex;
  std::deque<std::function<void()>> m_pending;
};

}  // namespace vantrel::win32
