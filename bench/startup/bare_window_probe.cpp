// An empty Qt Widgets window of the same size as the program's, the floor to compare with: up to its first painted
// frame, or, given a number of seconds, idle that long after it, then printing the CPU time it used meanwhile.
//
//   bare_window_probe [SECONDS]
#include "peak_memory.h"
#include "process_usage.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace {

// Like the session probe: the first two seconds after the first frame are not counted.
constexpr int kSettleMs = 2000;

void stayIdle(int seconds) {
  QTimer::singleShot(kSettleMs, [seconds] {
    const double cpuBefore = bench::cpuSecondsOfThisProcess();
    QTimer::singleShot(seconds * 1000, [seconds, cpuBefore] {
      std::printf("cpu_ms=%.1f seconds=%d peak_rss_kb=%ld\n", (bench::cpuSecondsOfThisProcess() - cpuBefore) * 1000.0,
                  seconds, bench::peakRssKbOfThisProcess());
      std::fflush(stdout);
      QCoreApplication::exit(0);
    });
  });
}

class BareWindow : public QWidget {
 public:
  explicit BareWindow(int idleSeconds) : m_idleSeconds(idleSeconds) {}

 protected:
  bool event(QEvent* event) override {
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::Paint && !m_painted) {
      m_painted = true;
      QMetaObject::invokeMethod(
          qApp,
          [seconds = m_idleSeconds] {
            if (seconds > 0) {
              stayIdle(seconds);
              return;
            }
            announceFirstFrame();
            QCoreApplication::exit(0);
          },
          Qt::QueuedConnection);
    }
    return handled;
  }

 private:
  int m_idleSeconds;
  bool m_painted = false;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  BareWindow window(argc > 1 ? QByteArray(argv[1]).toInt() : 0);
  window.resize(360, 600);
  window.show();
  return app.exec();
}
