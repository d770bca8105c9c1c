// A window for the active-application tests: it says which process it belongs to (_NET_WM_PID) as the test asks,
// prints its window id, and stays up until its standard input closes.
//
//   active_window_program            _NET_WM_PID is its own process
//   active_window_program --no-pid   no _NET_WM_PID at all
//   active_window_program --pid N    _NET_WM_PID is N
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

int main(int argc, char** argv) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return 2;
  const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 200, 100, 0, 0, 0);
  const bool withPid = !(argc > 1 && std::strcmp(argv[1], "--no-pid") == 0);
  if (withPid) {
    long pid = getpid();
    if (argc > 2 && std::strcmp(argv[1], "--pid") == 0) pid = std::atol(argv[2]);
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
  }
  XMapWindow(display, window);
  XSync(display, False);
  std::printf("%lu\n", window);
  std::fflush(stdout);
  char buffer[64];
  while (read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
  }
  XCloseDisplay(display);
  return 0;
}
