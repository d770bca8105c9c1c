// An empty Qt Widgets window of the same size as the program's, the floor to compare with: up to its first painted
// frame. Given "text", the window shows one line of text, which costs the font configuration's start as well.
//
//   bare_window_probe [text]
#include "peak_memory.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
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
  if (argc > 1 && QByteArray(argv[1]) == "text") new QLabel(QStringLiteral("Vantrel"), &window);
  window.show();
  return app.exec();
}
