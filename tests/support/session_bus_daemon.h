#pragma once

#include <QProcess>
#include <QString>

namespace vantrel::test {

// Starts `daemon` as a D-Bus session bus of a test's own, listening at `listen` (a D-Bus address such as
// "unix:path=/tmp/x/bus"), its configuration written into `folder`. It starts no service by itself: no service
// folders are named. Gives the bus's address, or empty when it did not start.
QString startSessionBusDaemon(QProcess& daemon, const QString& folder, const QString& listen);

}  // namespace vantrel::test
