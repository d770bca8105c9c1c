#include "host_window.h"

#include "screens/widgets/accessible_role.h"

#include <QCloseEvent>
#include <QCoreApplication>

namespace vantrel {

HostWindow::HostWindow() {
  setObjectName(QStringLiteral("hostWindow"));
  AccessibleRole::assign(this, QAccessible::Window);
  setWindowTitle(QStringLiteral("Vantrel"));
  setGeometry(10, 10, 1280, 720);
}

void HostWindow::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  // This window's close is the program's end. Left to "quit on last window closed", the end would hang on what else
  // is about at that moment: another top-level window still shown, or a close taken before the main loop runs,
  // leaves the program running without a window. Queued, the exit also reaches a loop that has not started yet.
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

}  // namespace vantrel
