#pragma once

using Display = struct _XDisplay;

namespace vantrel {

// Errors the X server answers on one of our own connections, noted instead of reaching Xlib's process-wide
// handler, whose default ends the process (and which other code, Qt included, may have replaced for its own
// connection). A request that waits for a reply then simply fails; one that does not is checked with sync().
//
// Xlib only lets a connection see its errors first while it waits for a reply, so errors are noted during replies
// and syncs; everything this trap guards must therefore go through them. XConnection holds one for each of our
// connections.
class XErrorTrap {
 public:
  // Installs the trap for the life of the connection; one per connection is enough.
  explicit XErrorTrap(Display* display);

  // Waits until the server has handled every request sent so far; false when any of them, or any request since
  // the last sync, failed.
  bool sync();

 private:
  Display* m_display;
  unsigned long m_seen;
};

}  // namespace vantrel
