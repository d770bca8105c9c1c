#pragma once

#include <QIcon>
#include <QList>

namespace vantrel {

// The clock for the notification area. It is drawn for each panel size on a pixel grid of its own (16, 22, 24 and
// 32 px): asked for a size in device pixels, it takes the drawing that fills the most of it at a whole zoom, so the
// hands stay on whole pixels at any size and device pixel ratio, and leaves the few pixels over as a clear margin
// rather than scaling by a fraction into a blur.
QIcon trayClockIcon();

// The sizes, in pixels, it offers a panel that picks from a list: the drawings' own, and 48 px for a large panel.
QList<int> trayClockPanelSizes();

}  // namespace vantrel
