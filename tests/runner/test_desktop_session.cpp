#include "desktop_session.h"

#include <QTest>

namespace vantrel::test {

using Kind = DesktopSession::Kind;
using Compositor = DesktopSession::Compositor;

class TestDesktopSession : public QObject {
  Q_OBJECT

 private slots:
  void readsTheSessionFromItsEnvironment_data() {
    QTest::addColumn<QStringList>("variables");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<Compositor>("compositor");
    QTest::addColumn<QString>("waylandDisplay");
    QTest::addColumn<QString>("desktopName");

    QTest::newRow("an X11 desktop") << QStringList{"DISPLAY=:0", "XDG_SESSION_TYPE=x11", "XDG_CURRENT_DESKTOP=XFCE"}
                                    << Kind::X11 << Compositor::Other << QString() << "this X11 desktop";
    // XWayland's DISPLAY sees neither the desktop's pixels nor its input: never X11 there.
    QTest::newRow("GNOME on Wayland with XWayland")
        << QStringList{"DISPLAY=:1", "WAYLAND_DISPLAY=wayland-0", "XDG_SESSION_TYPE=wayland",
                       "XDG_CURRENT_DESKTOP=ubuntu:GNOME"}
        << Kind::Wayland << Compositor::Gnome << "wayland-0"
        << "GNOME";
    QTest::newRow("a Wayland display without the session type")
        << QStringList{"DISPLAY=:1", "WAYLAND_DISPLAY=wayland-1", "XDG_CURRENT_DESKTOP=sway"} << Kind::Wayland
        << Compositor::Wlroots << "wayland-1"
        << "sway";
    QTest::newRow("Wayland by type, no display named: libwayland's default")
        << QStringList{"DISPLAY=:1", "XDG_SESSION_TYPE=Wayland", "XDG_CURRENT_DESKTOP=KDE"} << Kind::Wayland
        << Compositor::Kde << "wayland-0"
        << "KDE Plasma";
    QTest::newRow("a compositor the list does not know")
        << QStringList{"WAYLAND_DISPLAY=wl", "XDG_CURRENT_DESKTOP=Niri"} << Kind::Wayland << Compositor::Other << "wl"
        << "this Wayland desktop";
    QTest::newRow("the first known name of the list decides")
        << QStringList{"WAYLAND_DISPLAY=wl", "XDG_CURRENT_DESKTOP=Budgie: kde :GNOME"} << Kind::Wayland
        << Compositor::Kde << "wl"
        << "KDE Plasma";
    QTest::newRow("no display at all") << QStringList{"XDG_CURRENT_DESKTOP=GNOME"} << Kind::None << Compositor::Gnome
                                       << QString() << QString();
    QTest::newRow("empty values are no display") << QStringList{"DISPLAY=", "WAYLAND_DISPLAY=", "XDG_SESSION_TYPE=tty"}
                                                 << Kind::None << Compositor::Other << QString() << QString();
  }

  void readsTheSessionFromItsEnvironment() {
    QFETCH(QStringList, variables);
    QProcessEnvironment environment;
    for (const QString& variable : variables) {
      const qsizetype equals = variable.indexOf(u'=');
      environment.insert(variable.left(equals), variable.mid(equals + 1));
    }

    const DesktopSession session = DesktopSession::fromEnvironment(environment);

    QTEST(session.kind, "kind");
    QTEST(session.compositor, "compositor");
    QTEST(session.waylandDisplay, "waylandDisplay");
    QTEST(session.desktopName(), "desktopName");
  }
};

}  // namespace vantrel::test

QTEST_GUILESS_MAIN(vantrel::test::TestDesktopSession)
#include "test_desktop_session.moc"
