// CPU time and peak resident memory of the real program tracking against the local service with no input, over
// 60 s (unless given), three times, its window shown and hidden; beside each, over the same stretch, a bare Qt
// program whose clock ticks once a second, shown and hidden alike. The four run side by side: each uses a sliver of
// one core, so none slows the others, and all see the same machine.
//
//   bench_session [SECONDS]
//
// The programs run offscreen: they paint every frame into their window's buffer as on a desktop, without handing it
// to an X server.
#include "dev_service.h"
#include "figure.h"
#include "isolated_environment.h"
#include "probe_usage.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <optional>

namespace {

constexpr int kRuns = 3;

// Each program with a home of its own and none of the desktop session the benchmark was started from: no keychain
// on a developer's session bus is asked or waited for.
std::unique_ptr<QProcess> startOffscreen(const QString& program, const QStringList& arguments, const QString& home) {
  QProcessEnvironment environment = vantrel::test::isolatedEnvironment(home);
  environment.insert("QT_QPA_PLATFORM", "offscreen");
  return bench::startProbe(program, arguments, environment);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int seconds = argc > 1 ? QByteArray(argv[1]).toInt() : 60;
  // The service keeps one open session per user: each program tracks against a service of its own.
  vantrel::test::DevService shownService;
  vantrel::test::DevService hiddenService;
  for (const auto* service : {&shownService, &hiddenService}) {
    if (!service->isRunning()) {
      std::fprintf(stderr, "the local service did not start: %s\n", qPrintable(service->errorString()));
      return 1;
    }
  }

  const std::string stretch = ", no input, " + std::to_string(seconds) + " s";
  bench::Figure cpuHidden{"CPU while tracking, window hidden" + stretch, "% of a core"};
  bench::Figure cpuShown{"CPU while tracking, window shown" + stretch, "% of a core"};
  bench::Figure memory{"peak RSS while tracking", "MB"};
  cpuHidden.floor = bench::Floor{"bare Qt program ticking 1/s, hidden"};
  cpuShown.floor = bench::Floor{"bare Qt program ticking 1/s, shown"};
  memory.floor = bench::Floor{"bare Qt program ticking 1/s, shown"};
  cpuHidden.goalBelow = 0.01;
  cpuShown.goalBelow = 0.05;
  memory.goalBelow = 50;
  for (int run = 0; run < kRuns; ++run) {
    QTemporaryDir homes;
    const auto home = [&homes](const char* name) { return homes.filePath(QString::fromLatin1(name)); };
    const QString secondsText = QString::number(seconds);
    const auto shown =
        startOffscreen(QStringLiteral(SESSION_PROBE),
                       {shownService.origin(), shownService.issueAccessToken(), secondsText, "shown"}, home("shown"));
    const auto hidden = startOffscreen(
        QStringLiteral(SESSION_PROBE),
        {hiddenService.origin(), hiddenService.issueAccessToken(), secondsText, "hidden"}, home("hidden"));
    const auto bareShown = startOffscreen(QStringLiteral(BARE_TICKER_PROBE), {secondsText, "shown"}, home("bare"));
    const auto bareHidden =
        startOffscreen(QStringLiteral(BARE_TICKER_PROBE), {secondsText, "hidden"}, home("bare_hidden"));
    const std::optional<bench::ProbeUsage> trackingShown = bench::usageOf(*shown, "tracking, shown", seconds);
    const std::optional<bench::ProbeUsage> trackingHidden = bench::usageOf(*hidden, "tracking, hidden", seconds);
    const std::optional<bench::ProbeUsage> tickingShown = bench::usageOf(*bareShown, "bare ticker, shown", seconds);
    const std::optional<bench::ProbeUsage> tickingHidden = bench::usageOf(*bareHidden, "bare ticker, hidden", seconds);
    if (!trackingShown || !trackingHidden || !tickingShown || !tickingHidden) return 1;
    cpuShown.runs.push_back(trackingShown->cpuPercent);
    cpuShown.floor->runs.push_back(tickingShown->cpuPercent);
    cpuHidden.runs.push_back(trackingHidden->cpuPercent);
    cpuHidden.floor->runs.push_back(tickingHidden->cpuPercent);
    memory.runs.push_back(trackingShown->peakMb);
    memory.floor->runs.push_back(tickingShown->peakMb);
  }
  bench::report(cpuHidden);
  bench::report(cpuShown);
  bench::report(memory);
  return 0;
}
