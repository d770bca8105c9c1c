#include "desktop_session.h"

#include <QStringList>

namespace vantrel {
namespace {

struct KnownDesktop {
  const char* name;  // as XDG_CURRENT_DESKTOP names it, compared without case
  DesktopSession::Compositor compositor;
  const char* shown;
};

// The names desktops put in XDG_CURRENT_DESKTOP. Compositors built on wlroots offer its protocols (screencopy, the
// foreign toplevels) to every client.
constexpr KnownDesktop kKnownDesktops[] = {
    {"GNOME", DesktopSession::Compositor::Gnome, "GNOME"},
    {"KDE", DesktopSession::Compositor::Kde, "KDE Plasma"},
    {"sway", DesktopSession::Compositor::Wlroots, "sway"},
    {"Hyprland", DesktopSession::Compositor::Wlroots, "Hyprland"},
    {"river", DesktopSession::Compositor::Wlroots, "river"},
    {"Wayfire", DesktopSession::Compositor::Wlroots, "Wayfire"},
    {"labwc", DesktopSession::Compositor::Wlroots, "labwc"},
    {"wlroots", DesktopSession::Compositor::Wlroots, "this wlroots desktop"},
};

}  // namespace

DesktopSession DesktopSession::fromEnvironment(const QProcessEnvironment& environment) {
  DesktopSession session;
  const QString type = environment.value(QStringLiteral("XDG_SESSION_TYPE")).trimmed().toLower();
  const QString waylandDisplay = environment.value(QStringLiteral("WAYLAND_DISPLAY"));
  if (!waylandDisplay.isEmpty() || type == QLatin1String("wayland")) {
    session.kind = Kind::Wayland;
    // Where a session says it is Wayland but names no display, libwayland's own default is where it listens.
    session.waylandDisplay = waylandDisplay.isEmpty() ? QStringLiteral("wayland-0") : waylandDisplay;
    session.m_desktopName = QStringLiteral("this Wayland desktop");
  } else if (!environment.value(QStringLiteral("DISPLAY")).isEmpty()) {
    session.kind = Kind::X11;
    session.m_desktopName = QStringLiteral("this X11 desktop");
  }
  // "ubuntu:GNOME", "KDE", "sway": a list, most specific first; the first one known decides.
  const QStringList desktops = environment.value(QStringLiteral("XDG_CURRENT_DESKTOP")).split(u':', Qt::SkipEmptyParts);
  for (const QString& desktop : desktops) {
    for (const KnownDesktop& known : kKnownDesktops) {
      if (desktop.trimmed().compare(QLatin1String(known.name), Qt::CaseInsensitive) != 0) continue;
      session.compositor = known.compositor;
      if (session.kind != Kind::None) session.m_desktopName = QLatin1String(known.shown);
      return session;
    }
  }
  return session;
}

}  // namespace vantrel
