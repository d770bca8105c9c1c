#include "x_error_trap.h"

#include <X11/Xlib.h>
#include <X11/Xlibint.h>

namespace vantrel {
namespace {

// Xlib calls the hook on the thread that waits for the reply, the one using the connection: a count per thread
// needs no lock and never mixes two threads' connections.
thread_local unsigned long t_errors = 0;

int noteError(Display*, xError*, XExtCodes*, int* returnCode) {
  ++t_errors;
  *returnCode = 0;
  return 1;  // handled: not passed on to the process-wide handler
}

}  // namespace

XErrorTrap::XErrorTrap(Display* display) : m_display(display), m_seen(t_errors) {
  // An extension record of our own is how Xlib lets one connection, and no other, see its errors first.
  if (XExtCodes* codes = XAddExtension(m_display)) XESetError(m_display, codes->extension, noteError);
}

bool XErrorTrap::sync() {
  XSync(m_display, False);
  const bool clean = t_errors == m_seen;
  m_seen = t_errors;
  return clean;
}

}  // namespace vantrel
