#pragma once

#include <QCoroTask>
#include <QSize>

namespace vantrel {

class WindowControl;

// The "window init" start-up step: brings the main window to its fixed 360 × 600 shape, centred,
// then shows and focuses it; or, for a start that opens to the tray, leaves it hidden in that shape until it is asked
// for.
class MainWindowSetup {
 public:
  static constexpr QSize kSize{360, 600};
  enum class Start { Shown, Hidden };

  explicit MainWindowSetup(WindowControl& window, Start start = Start::Shown) : m_window(window), m_start(start) {}

  QCoro::Task<> run();

 private:
  void prepare();
  void onReadyToShow();

  WindowControl& m_window;
  Start m_start;
};

}  // namespace vantrel
