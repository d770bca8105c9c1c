#pragma once

#include <QWidget>

namespace vantrel {

// The program's one top-level window. It starts hidden; the app sizes, centres and shows it once
// its first screen is ready. Closing it ends the program, whatever a session is doing: the next
// start picks the session up again.
class HostWindow : public QWidget {
  Q_OBJECT

 public:
  HostWindow();

 protected:
  void closeEvent(QCloseEvent* event) override;
};

}  // namespace vantrel
