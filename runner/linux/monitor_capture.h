#pragma once

#include <QString>
#include <QStringList>

namespace vantrel {

// One way of taking a screenshot of every monitor, each written as a PNG file named after a base path. Blocking:
// captures run on worker threads, never the UI thread; calls may overlap, and an implementation serialises them.
class MonitorCapture {
 public:
  struct Result {
    // In the monitors' order; file i is captureFileName(base, i).
    QStringList files;
    // Empty unless the desktop refused the capture (no permission, the user said no, the way in went away): then
    // in words fit to show the user, saying what they can do, and `files` is empty.
    QString refusal;
  };

  virtual ~MonitorCapture() = default;
  virtual Result toFiles(const QString& base) = 0;
};

}  // namespace vantrel
