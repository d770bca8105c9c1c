// Process start to first painted frame, offscreen: 20 runs of the real program and of a bare Qt Widgets window, with
// the peak resident memory each reached by then.
#include "figure.h"
#include "isolated_environment.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

struct Run {
  double ms;
  long peakKb;
};

Run runOnce(const QString& program, const QString& dataHome) {
  QProcess probe;
  // None of the desktop session the benchmark was started from: no keychain on a developer's bus is reached.
  QProcessEnvironment env = vantrel::test::isolatedEnvironment(dataHome);
  env.insert("QT_QPA_PLATFORM", "offscreen");
  probe.setProcessEnvironment(env);
  probe.setProcessChannelMode(QProcess::SeparateChannels);
  QElapsedTimer clock;
  clock.start();
  probe.start(program, {});
  QByteArray output;
  while (!output.contains('\n') && probe.waitForReadyRead(10000)) output += probe.readAllStandardOutput();
  const double ms = clock.nsecsElapsed() / 1e6;
  probe.waitForFinished(10000);
  static const QRegularExpression peak("peak_rss_kb=(\\d+)");
  const auto match = peak.match(QString::fromUtf8(output));
  if (!match.hasMatch()) {
    std::fprintf(stderr, "%s did not report its first frame\n", qPrintable(program));
    std::exit(1);
  }
  return {ms, match.captured(1).toLong()};
}

struct Runs {
  std::vector<double> firstFrameMs;
  std::vector<double> peakMb;
};

Runs measure(const QString& program, int runs) {
  QTemporaryDir dataHome;
  runOnce(program, dataHome.path());  // warm the file cache
  Runs results;
  for (int i = 0; i < runs; ++i) {
    const Run run = runOnce(program, dataHome.path());
    results.firstFrameMs.push_back(run.ms);
    results.peakMb.push_back(run.peakKb / 1024.0);
  }
  return results;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const Runs program = measure(QStringLiteral(FIRST_FRAME_PROBE), 20);
  const Runs bare = measure(QStringLiteral(BARE_WINDOW_PROBE), 20);
  const char* floor = "bare Qt window";
  bench::report({"start to first frame", "ms", program.firstFrameMs, bench::Floor{floor, bare.firstFrameMs}, 150});
  bench::report({"peak RSS at first frame", "MB", program.peakMb, bench::Floor{floor, bare.peakMb}, 50});
  return 0;
}
