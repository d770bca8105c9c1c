#pragma once

#include <QIcon>

namespace vantrel {

// The clock for the notification area, one drawing per panel size (16, 22, 24 and 32 px), each on its own pixel
// grid: a panel picks the size it shows instead of scaling one drawing down into a blur.
QIcon trayClockIcon();

}  // namespace vantrel
