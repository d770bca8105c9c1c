#pragma once

#include <QProcessEnvironment>
#include <QString>

namespace vantrel::test {

// The environment of a program a test starts: the test's own (PATH, the locale, the time zone, the sanitizers' and
// ctest's variables) without the desktop session the tests were started from. `home` becomes the program's home
// with its config, data, cache, state and runtime folders inside, so that QStandardPaths points there and nothing
// of the user running the tests is read or written.
//
// Its D-Bus session bus is an address in `home` where nothing listens: neither the developer's bus (named in the
// shell, or found in the runtime folder) nor one started on demand (libdbus and GDBus start one when no address is
// set) is reached, so no keychain there is asked or waited for. A test that wants a bus names its own in
// DBUS_SESSION_BUS_ADDRESS; one that wants a screen sets DISPLAY.
QProcessEnvironment isolatedEnvironment(const QString& home);

}  // namespace vantrel::test
