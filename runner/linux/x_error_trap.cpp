#include "x_error_trap.h"

#include <X11/Xlib.h>

namespace vantrel {

namespace {

// The innermost trap; traps nest, on the UI thread only.
XErrorTrap* g_current = nullptr;
// The handler before the outermost trap, which keeps every other connection's errors.
XErrorHandler g_previous = nullptr;

int handleError(Display* display, XErrorEvent* error) {
  if (XErrorTrap* trap = XErrorTrap::of(display)) {
    trap->markFailed();
    return 0;
  }
  return g_previous ? g_previous(display, error) : 0;
}

}  // namespace

XErrorTrap::XErrorTrap(Display* display) : m_display(display), m_outer(g_current) {
  if (!m_outer) g_previous = XSetErrorHandler(&handleError);
  g_current = this;
}

XErrorTrap::~XErrorTrap() {
  XSync(m_display, False);
  g_current = m_outer;
  if (!m_outer) XSetErrorHandler(g_previous);
}

bool XErrorTrap::sync() {
  XSync(m_display, False);
  return !m_failed;
}

XErrorTrap* XErrorTrap::of(Display* display) {
  for (XErrorTrap* trap = g_current; trap; trap = trap->m_outer) {
    if (trap->m_display == display) return trap;
  }
  return nullptr;
}

}  // namespace vantrel
