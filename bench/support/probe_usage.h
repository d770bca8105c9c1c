#pragma once

// Starting a probe program and reading the figures it prints when it ends ("cpu_ms=… seconds=… peak_rss_kb=…"),
// for the benchmarks that measure whole programs over a stretch of time.
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <memory>
#include <optional>

namespace bench {

struct ProbeUsage {
  double cpuPercent;
  double peakMb;
};

// What the probe prints on its standard error goes nowhere: only its figures are read.
inline std::unique_ptr<QProcess> startProbe(const QString& program, const QStringList& arguments,
                                            const QProcessEnvironment& environment) {
  auto process = std::make_unique<QProcess>();
  process->setProcessEnvironment(environment);
  process->setStandardErrorFile(QProcess::nullDevice());
  process->start(program, arguments);
  return process;
}

// The probe's CPU over `seconds` as a share of one core, and its peak memory; none (said on standard error, under
// `label`) when it failed or printed no figures.
inline std::optional<ProbeUsage> usageOf(QProcess& process, const char* label, int seconds) {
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
  return ProbeUsage{match.captured(1).toDouble() / (seconds * 10.0), match.captured(3).toDouble() / 1024.0};
}

}  // namespace bench
