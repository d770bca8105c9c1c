#include "host_window.h"

namespace vantrel {

HostWindow::HostWindow() {
  setObjectName(QStringLiteral("hostWindow"));
  setWindowTitle(QStringLiteral("Vantrel"));
  setGeometry(10, 10, 1280, 720);
}

}  // namespace vantrel
