#pragma once

using Display = struct _XDisplay;

namespace vantrel {

// Catches the X errors of one connection while it lives, instead of Xlib's default handler, which ends the
// process. Requests about things other clients own fail in ordinary ways (a window closed a moment ago, a
// property that went away), and the program must go on.
//
// Xlib's error handler is one per process: errors of other connections still go to the handler that was there
// before. Use on the thread that owns the connection, around a short series of requests.
class XErrorTrap {
 public:
  explicit XErrorTrap(Display* display);
  // Waits for the server's answers first, so that no error of ours arrives once the trap is gone.
  ~XErrorTrap();
  XErrorTrap(const XErrorTrap&) = delete;
  XErrorTrap& operator=(const XErrorTrap&) = delete;

  // Waits until the server has answered everything asked so far; true when none of it failed.
  bool sync();
  // Whether an error of this connection has arrived so far (without waiting).
  bool failed() const { return m_failed; }

  // The innermost trap of `display`, if any (for the process-wide handler).
  static XErrorTrap* of(Display* display);
  void markFailed() { m_failed = true; }

 private:
  Display* m_display;
  XErrorTrap* m_outer;
  bool m_failed = false;
};

}  // namespace vantrel
