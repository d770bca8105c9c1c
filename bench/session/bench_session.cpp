// CPU time and peak resident memory of the real program tracking against the local service with no input, over
// 60 s (unless given), three times; beside it, over the same stretch, a bare Qt window left idle. The two run side
// by side: each uses a sliver of one core, so neither slows the other, and both see the same machine.
//
//   bench_session [SECONDS]
//
// The programs run offscreen: they paint every frame into their window's buffer as on a desktop, without handing it
// to an X server.
#include "dev_service.h"
#include "figure.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <optional>

namespace {

constexpr int kRuns = 3;

struct Usage {
  double cpuPercent;
  double peakMb;
};

std::unique_ptr<QProcess> startOffscreen(const QString& program, const QStringList& arguments, const QString& home) {
  auto process = std::make_unique<QProcess>();
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("HOME", home);
  env.insert("XDG_DATA_HOME", home + "/data");
  env.insert("XDG_CONFIG_HOME", home + "/config");
  process->setProcessEnvironment(env);
  process->setStandardErrorFile(QProcess::nullDevice());
  process->start(program, arguments);
  return process;
}

std::optional<Usage> usageOf(QProcess& process, const char* label, int seconds) {
  if (!process.waitForFinished((seconds + 60) * 1000) || process.exitCode() != 0) {
    std::fprintf(stderr, "%s: the probe failed\n", label);
    return std::nullopt;
  }
  const QString output = QString::fromUtf8(process.readAllStandardOutput());
  static const QRegularExpression figures("cpu_ms=([0-9.]+) seconds=(\\d+).* peak_rss_kb=(\\d+)");
  const auto match = figures.match(output);
  if (!match.hasMatch()) {
    std::fprintf(stderr, "%s: no figures in %s\n", label, qPrintable(output));
    return std::nullopt;
  }
  return Usage{match.captured(1).toDouble() / (seconds * 10.0), match.captured(3).toDouble() / 1024.0};
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int seconds = argc > 1 ? QByteArray(argv[1]).toInt() : 60;
  vantrel::test::DevService service;
  if (!service.isRunning()) {
    std::fprintf(stderr, "the local service did not start: %s\n", qPrintable(service.errorString()));
    return 1;
  }
  bench::Figure cpu{"CPU while tracking, no input, " + std::to_string(seconds) + " s", "% of a core"};
  bench::Figure memory{"peak RSS while tracking", "MB"};
  cpu.floor = memory.floor = bench::Floor{"bare Qt window, idle"};
  cpu.goalBelow = 0.1;
  memory.goalBelow = 50;
  for (int run = 0; run < kRuns; ++run) {
    QTemporaryDir programHome;
    QTemporaryDir bareHome;
    const auto program =
        startOffscreen(QStringLiteral(SESSION_PROBE),
                       {service.origin(), service.issueAccessToken(), QString::number(seconds)}, programHome.path());
    const auto bare = startOffscreen(QStringLiteral(BARE_WINDOW_PROBE), {QString::number(seconds)}, bareHome.path());
    const std::optional<Usage> tracking = usageOf(*program, "tracking", seconds);
    const std::optional<Usage> idle = usageOf(*bare, "bare window", seconds);
    if (!tracking || !idle) return 1;
    cpu.runs.push_back(tracking->cpuPercent);
    memory.runs.push_back(tracking->peakMb);
    cpu.floor->runs.push_back(idle->cpuPercent);
    memory.floor->runs.push_back(idle->peakMb);
  }
  bench::report(cpu);
  bench::report(memory);
  return 0;
}
