#pragma once

#include <QCoroTask>
#include <QSize>

namespace vantrel {

class WindowControl;

// The "window init" start-up step: brings the main window to its fixed 360 × 600 shape, centred,
// then shows and focuses it.
class MainWindowSetup {
 public:
  static constexpr QSize kSize{360, 600};

  explicit MainWindowSetup(WindowControl& window) : m_window(window) {}

  QCoro::Task<> run();

 private:
  void prepare();
  void onReadyToShow();

  WindowControl& m_window;
};

}  // namespace vantrel
