#pragma once

#include <QSize>

namespace vantrel {

// Control of the app's one main window: the port the start-up sequence and the tray drive.
class WindowControl {
 public:
  virtual ~WindowControl() = default;

  // Throws when there is no window to control.
  virtual void initialize() = 0;

  virtual void setTitleBarVisible() = 0;
  virtual bool isFullScreen() const = 0;
  virtual void leaveFullScreen() = 0;
  virtual bool isMaximized() const = 0;
  virtual void unmaximize() = 0;
  virtual bool isMinimized() const = 0;
  virtual void restore() = 0;
  virtual void setSize(QSize size) = 0;
  virtual void center() = 0;
  virtual void setMinimumSize(QSize size) = 0;
  virtual void setMaximumSize(QSize size) = 0;
  // Resizes the window and pins it there: minimum and maximum become the size.
  virtual void setFixedSize(QSize size) = 0;
  // Fully transparent (alpha, red, green and blue all 0) where the platform can show it.
  virtual void setTransparentBackground() = 0;
  virtual void setSkipTaskbar(bool skip) = 0;
  virtual void setResizable(bool resizable) = 0;
  virtual void setMaximizable(bool maximizable) = 0;
  // Shows the window active, restoring it first when minimised.
  virtual void show() = 0;
  virtual void focus() = 0;
  // Closes the window for good, which ends the program.
  virtual void destroy() = 0;
};

}  // namespace vantrel
