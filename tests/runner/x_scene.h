#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>

using Display = struct _XDisplay;

namespace vantrel::test {

// Known pixels on an X display, for tests that read the screen back: each show() maps a borderless window that
// the server repaints from its own copy of the image, so the content stays put without a window manager and
// without this process painting. Windows stack in the order shown; all go with this object.
//
// Expects the usual 24-bit TrueColor screen (Xvfb's and Xorg's default).
class XScene {
 public:
  explicit XScene(const QString& display);
  ~XScene();
  XScene(const XScene&) = delete;
  XScene& operator=(const XScene&) = delete;

  bool isOpen() const { return m_display != nullptr; }

  // Shows `image` with its top-left corner at `at`, above everything shown before; true once the server has it.
  bool show(QPoint at, const QImage& image);
  bool fill(const QRect& area, const QColor& colour);

 private:
  Display* m_display = nullptr;
};

}  // namespace vantrel::test
