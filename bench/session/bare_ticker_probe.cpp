// The floor for the tracking figures: a bare Qt Widgets window of the program's size whose one label shows a clock
// that ticks once a second, shown or hidden, idle for a number of seconds after a settling pause; then it prints the
// CPU time it used meanwhile, as the session probe does.
//
//   bare_ticker_probe SECONDS shown|hidden
#include "process_usage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>

namespace {

// Like the session probe: the first two seconds are not counted.
constexpr int kSettleMs = 2000;

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const int seconds = argc > 1 ? QByteArray(argv[1]).toInt() : 60;
  const bool hidden = argc > 2 && QByteArray(argv[2]) == "hidden";

  QWidget window;
  window.resize(360, 700);
  auto* clock = new QLabel(QStringLiteral("00:00:00"), &window);
  (new QVBoxLayout(&window))->addWidget(clock);
  QElapsedTimer since;
  since.start();
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout, clock, [&] {
    const qint64 s = since.elapsed() / 1000;
    clock->setText(QStringLiteral("%1:%2:%3")
                       .arg(s / 3600, 2, 10, QChar(u'0'))
                       .arg(s / 60 % 60, 2, 10, QChar(u'0'))
                       .arg(s % 60, 2, 10, QChar(u'0')));
  });
  ticker.start(1000);
  window.show();
  if (hidden) QTimer::singleShot(0, &window, &QWidget::hide);

  QTimer::singleShot(kSettleMs, [seconds] {
    const double cpuBefore = bench::cpuSecondsOfThisProcess();
    QTimer::singleShot(seconds * 1000, [seconds, cpuBefore] {
      std::printf("cpu_ms=%.1f seconds=%d peak_rss_kb=%ld\n", (bench::cpuSecondsOfThisProcess() - cpuBefore) * 1000.0,
                  seconds, bench::peakRssKbOfThisProcess());
      std::fflush(stdout);
      QCoreApplication::exit(0);
    });
  });
  return app.exec();
}
