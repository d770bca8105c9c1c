// Process start to first painted frame, offscreen: 20 runs of the real program and of a bare Qt Widgets window, one
// after the other so that both see the same moments of the machine, with the peak resident memory each reached by
// then. Beside them a bare window that draws one line of text: what the font configuration's start costs any
// program that shows a word.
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

Run runOnce(const QString& program, const QStringList& arguments, const QString& dataHome) {
  QProcess probe;
  // None of the desktop session the benchmark was started from: no keychain on a developer's bus is reached.
  QProcessEnvironment env = vantrel::test::isolatedEnvironment(dataHome);
  env.insert("QT_QPA_PLATFORM", "offscreen");
  probe.setProcessEnvironment(env);
  probe.setProcessChannelMode(QProcess::SeparateChannels);
  QElapsedTimer clock;
  clock.start();
  probe.start(program, arguments);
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

struct Probe {
  QString program;
  QStringList arguments;
  Runs runs = {};
};

// Each probe once per round, round after round.
void measure(std::vector<Probe*> probes, int rounds) {
  QTemporaryDir dataHome;
  for (Probe* probe : probes) runOnce(probe->program, probe->arguments, dataHome.path());  // warm the file cache
  for (int i = 0; i < rounds; ++i) {
    for (Probe* probe : probes) {
      const Run run = runOnce(probe->program, probe->arguments, dataHome.path());
      probe->runs.firstFrameMs.push_back(run.ms);
      probe->runs.peakMb.push_back(run.peakKb / 1024.0);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  Probe program{QStringLiteral(FIRST_FRAME_PROBE), {}};
  Probe bare{QStringLiteral(BARE_WINDOW_PROBE), {}};
  Probe bareWithText{QStringLiteral(BARE_WINDOW_PROBE), {QStringLiteral("text")}};
  measure({&program, &bare, &bareWithText}, 20);
  const char* floor = "bare Qt window";
  bench::report(
      {"start to first frame", "ms", program.runs.firstFrameMs, bench::Floor{floor, bare.runs.firstFrameMs}, 150});
  bench::report({"start to first frame, beside a window with a line of text", "ms", program.runs.firstFrameMs,
                 bench::Floor{"bare Qt window with a label", bareWithText.runs.firstFrameMs}});
  bench::report({"peak RSS at first frame", "MB", program.runs.peakMb, bench::Floor{floor, bare.runs.peakMb}, 50});
  return 0;
}
