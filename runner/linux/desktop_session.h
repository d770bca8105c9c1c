#pragma once

#include <QProcessEnvironment>
#include <QString>

namespace vantrel {

// What kind of desktop session the program runs in, read once from its environment, so that every native channel
// picks its backend from the same answer.
//
// A Wayland session usually hands its programs an XWayland DISPLAY too. Through it X11 sees only the other X11
// programs: the root window is black or holds only them, and raw input comes only while one of them has the focus.
// So a session with a Wayland display is Wayland, whatever else it has, and X11 is used only where it sees the whole
// desktop.
struct DesktopSession {
  enum class Kind { X11, Wayland, None };
  // The compositor families whose protocols and services differ in what they let an ordinary program know.
  enum class Compositor { Wlroots, Kde, Gnome, Other };

  Kind kind = Kind::None;
  Compositor compositor = Compositor::Other;
  // The Wayland display's name, as libwayland takes it; set when kind is Wayland.
  QString waylandDisplay;

  static DesktopSession fromEnvironment(const QProcessEnvironment& environment);
  static DesktopSession current() { return fromEnvironment(QProcessEnvironment::systemEnvironment()); }

  // The desktop's name, for the user: "GNOME", "KDE Plasma", "sway"… or "this Wayland desktop".
  QString desktopName() const { return m_desktopName; }

 private:
  QString m_desktopName;
};

}  // namespace vantrel
