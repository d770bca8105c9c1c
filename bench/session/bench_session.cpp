// CPU time and peak resident memory of the real program on the home screen against the local service: idle, and
// with a session running and no input, each over the same stretch (60 s unless given).
//
//   bench_session [SECONDS]
//
// The program runs offscreen: it paints every frame into its window's buffer as on a desktop, without handing it to
// an X server.
#include "dev_service.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>

namespace {

bool measure(const char* label, const char* mode, vantrel::test::DevService& service, int seconds) {
  QTemporaryDir home;
  QProcess probe;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("HOME", home.path());
  env.insert("XDG_DATA_HOME", home.filePath("data"));
  env.insert("XDG_CONFIG_HOME", home.filePath("config"));
  probe.setProcessEnvironment(env);
  probe.setProcessChannelMode(QProcess::SeparateChannels);
  probe.setStandardErrorFile(QProcess::nullDevice());
  probe.start(QStringLiteral(SESSION_PROBE),
              {QString::fromLatin1(mode), service.origin(), service.issueAccessToken(), QString::number(seconds)});
  if (!probe.waitForFinished((seconds + 60) * 1000) || probe.exitCode() != 0) {
    std::fprintf(stderr, "%s: the probe failed\n", label);
    return false;
  }
  const QString output = QString::fromUtf8(probe.readAllStandardOutput());
  static const QRegularExpression figures("cpu_ms=([0-9.]+) seconds=(\\d+) elapsed=(\\S+) peak_rss_kb=(\\d+)");
  const auto match = figures.match(output);
  if (!match.hasMatch()) {
    std::fprintf(stderr, "%s: no figures in %s\n", label, qPrintable(output));
    return false;
  }
  const double cpuMs = match.captured(1).toDouble();
  std::printf("%-34s CPU %7.1f ms over %d s = %.3f %% of one core; peak RSS %.1f MB (clock %s)\n", label, cpuMs,
              seconds, cpuMs / (seconds * 10.0), match.captured(4).toDouble() / 1024.0,
              qPrintable(match.captured(3)));
  std::fflush(stdout);
  return true;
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
  const bool idle = measure("home screen, idle", "idle", service, seconds);
  const bool active = measure("home screen, session running", "active", service, seconds);
  return idle && active ? 0 : 1;
}
