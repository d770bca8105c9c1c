#pragma once

#include "shell/window_control.h"

#include <QPointer>
#include <QWidget>

namespace vantrel {

// Window control over the app's top-level QWidget.
class WidgetWindowControl final : public WindowControl {
 public:
  explicit WidgetWindowControl(QWidget* window) : m_window(window) {}

  void initialize() override;
  void setTitleBarVisible() override;
  bool isFullScreen() const override { return m_window->isFullScreen(); }
  void leaveFullScreen() override;
  bool isMaximized() const override { return m_window->isMaximized(); }
  void unmaximize() override;
  bool isMinimized() const override { return m_window->isMinimized(); }
  void restore() override;
  void setSize(QSize size) override;
  void center() override;
  void setMinimumSize(QSize size) override { m_window->setMinimumSize(size); }
  void setMaximumSize(QSize size) override { m_window->setMaximumSize(size); }
  void setFixedSize(QSize size) override { m_window->setFixedSize(size); }
  void setTransparentBackground() override;
  void setSkipTaskbar(bool skip) override;
  void setResizable(bool resizable) override;
  void setMaximizable(bool maximizable) override;
  void show() override;
  void focus() override;
  void destroy() override;

 private:
  void setFlag(Qt::WindowType flag, bool on);

  QPointer<QWidget> m_window;
};

}  // namespace vantrel
