#pragma once

#include "shell/window_control.h"

#include <QStringList>

#include <stdexcept>

namespace vantrel::test {

// A window-control port that records each call; it can start full screen, maximised or minimised,
// or have no window at all.
class RecordingWindowControl final : public WindowControl {
 public:
  bool fullScreen = false;
  bool maximized = false;
  bool minimized = false;
  bool missing = false;
  QStringList calls;

  void initialize() override {
    calls << "initialize";
    if (missing) throw std::runtime_error("no window to control");
  }
  void setTitleBarVisible() override { calls << "titleBar"; }
  bool isFullScreen() const override { return fullScreen; }
  void leaveFullScreen() override { calls << "leaveFullScreen"; }
  bool isMaximized() const override { return maximized; }
  void unmaximize() override { calls << "unmaximize"; }
  bool isMinimized() const override { return minimized; }
  void restore() override { calls << "restore"; }
  void setSize(QSize size) override { calls << QStringLiteral("size %1x%2").arg(size.width()).arg(size.height()); }
  void center() override { calls << "center"; }
  void setMinimumSize(QSize size) override {
    calls << QStringLiteral("min %1x%2").arg(size.width()).arg(size.height());
  }
  void setMaximumSize(QSize size) override {
    calls << QStringLiteral("max %1x%2").arg(size.width()).arg(size.height());
  }
  void setFixedSize(QSize size) override {
    calls << QStringLiteral("fixed %1x%2").arg(size.width()).arg(size.height());
  }
  void setTransparentBackground() override { calls << "transparent"; }
  void setSkipTaskbar(bool skip) override { calls << (skip ? "skipTaskbar" : "showInTaskbar"); }
  void setResizable(bool resizable) override { calls << (resizable ? "resizable" : "notResizable"); }
  void setMaximizable(bool maximizable) override { calls << (maximizable ? "maximizable" : "notMaximizable"); }
  void show() override { calls << "show"; }
  void focus() override { calls << "focus"; }
  void destroy() override { calls << "destroy"; }
};

}  // namespace vantrel::test
