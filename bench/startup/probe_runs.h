#pragma once

// Runs of the start-up probes: each started as a program of its own, timed from its start to the line it prints at
// its first painted frame, which also tells its peak resident memory by then.
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace bench {

struct ProbeRuns {
  std::vector<double> firstFrameMs;
  std::vector<double> peakMb;
};

struct Probe {
  QString program;
  QStringList arguments;
  ProbeRuns runs = {};
};

// One run of `command` (the probe, or a launcher and the probe) in `environment`; exits the benchmark when the
// probe never reports its first frame.
inline void runProbe(Probe& probe, const QProcessEnvironment& environment, const QStringList& launcher = {}) {
  QProcess process;
  process.setProcessEnvironment(environment);
  process.setProcessChannelMode(QProcess::SeparateChannels);
  const QStringList command = launcher + QStringList{probe.program} + probe.arguments;
  QElapsedTimer clock;
  clock.start();
  process.start(command.first(), command.mid(1));
  QByteArray output;
  while (!output.contains('\n') && process.waitForReadyRead(30000)) output += process.readAllStandardOutput();
  const double ms = clock.nsecsElapsed() / 1e6;
  process.waitForFinished(30000);
  static const QRegularExpression peak("peak_rss_kb=(\\d+)");
  const auto match = peak.match(QString::fromUtf8(output));
  if (!match.hasMatch()) {
    std::fprintf(stderr, "%s did not report its first frame\n", qPrintable(probe.program));
    std::exit(1);
  }
  probe.runs.firstFrameMs.push_back(ms);
  probe.runs.peakMb.push_back(match.captured(1).toLong() / 1024.0);
}

// Each probe once per round, round after round, so that all see the same moments of the machine; one run of each
// first, not counted, warms the file cache.
inline void measureProbes(const std::vector<Probe*>& probes, int rounds, const QProcessEnvironment& environment,
                          const QStringList& launcher = {}) {
  for (Probe* probe : probes) {
    runProbe(*probe, environment, launcher);
    probe->runs = {};
  }
  for (int i = 0; i < rounds; ++i) {
    for (Probe* probe : probes) runProbe(*probe, environment, launcher);
  }
}

}  // namespace bench
