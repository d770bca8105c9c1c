// Process start to first painted frame, offscreen: median of 20 runs of the real program and of a
// bare Qt Widgets window, with the peak resident memory each reached by then.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

struct Run {
  double ms;
  long peakKb;
};

Run runOnce(const QString& program, const QString& dataHome) {
  QProcess probe;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("XDG_DATA_HOME", dataHome);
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

void measure(const char* label, const QString& program, int runs) {
  QTemporaryDir dataHome;
  runOnce(program, dataHome.path());  // warm the file cache
  std::vector<Run> results;
  for (int i = 0; i < runs; ++i) results.push_back(runOnce(program, dataHome.path()));
  std::sort(results.begin(), results.end(), [](const Run& a, const Run& b) { return a.ms < b.ms; });
  std::vector<long> peaks;
  for (const Run& run : results) peaks.push_back(run.peakKb);
  std::sort(peaks.begin(), peaks.end());
  std::printf("%-22s first frame: median %.1f ms (min %.1f, max %.1f); peak RSS median %.1f MB (max %.1f MB)\n", label,
              results[runs / 2].ms, results.front().ms, results.back().ms, peaks[runs / 2] / 1024.0,
              peaks.back() / 1024.0);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  measure("vantrel_desktop", QStringLiteral(FIRST_FRAME_PROBE), 20);
  measure("bare Qt Widgets window", QStringLiteral(BARE_WINDOW_PROBE), 20);
  return 0;
}
