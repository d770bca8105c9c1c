// An empty Qt Widgets window of the same size as the program's, the floor to compare with: up to its first painted
// frame.
#include "peak_memory.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace {

class BareWindow : public QWidget {
 protected:
  bool event(QEvent* event) override {
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::Paint && !m_painted) {
      m_painted = true;
      QMetaObject::invokeMethod(
          qApp,
          [] {
            announceFirstFrame();
            QCoreApplication::exit(0);
          },
          Qt::QueuedConnection);
    }
    return handled;
  }

 private:
  bool m_painted = false;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  BareWindow window;
  window.resize(360, 600);
  window.show();
  return app.exec();
}
