#pragma once

#include <QImage>
#include <QSize>
#include <QString>

namespace vantrel {

// One of our pictures (a path from AssetPaths) drawn at a size in pixels, its aspect kept and centred on a
// transparent ground; a null image when the picture is missing or unreadable.
//
// The Linux program draws the SVG. Qt for Windows is built here without Qt SVG (scripts/windows-sdk says why), so
// the Windows program carries each SVG rendered ahead of time, larger than any screen shows it, and scales that.
QImage drawPicture(const QString& path, QSize pixels);

}  // namespace vantrel
