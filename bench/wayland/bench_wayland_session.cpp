// CPU time of the real program tracking with no input on a Wayland desktop (headless sway, XWayland, the
// screen-sharing portals), over 60 s (unless given), three times; beside it, over the same stretch, a bare Qt program
// whose clock ticks once a second on the same desktop. The program asks the compositor each second whether the user
// was active, where on X11 it sleeps until input comes: this is what that costs.
//
//   bench_wayland_session [SECONDS]
//
// Both run through XWayland, as a desktop starts them, and their windows are shown. Compositors refuse root: run as
// root (as scripts/bench is), it runs as the tests' ordinary user (tests/support/as_test_user).
#include "dev_service.h"
#include "figure.h"
#include "isolated_environment.h"
#include "probe_usage.h"
#include "wayland_desktop.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <optional>

namespace {

constexpr int kRuns = 3;

std::unique_ptr<QProcess> startOnDesktop(const vantrel::test::WaylandDesktop& desktop, const QString& program,
                                         const QStringList& arguments, const QString& home) {
  QProcessEnvironment environment = vantrel::test::isolatedEnvironment(home);
  desktop.addTo(environment);
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  return bench::startProbe(program, arguments, environment);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int seconds = argc > 1 ? QByteArray(argv[1]).toInt() : 60;
  vantrel::test::WaylandDesktop desktop;
  if (!desktop.isRunning()) {
    std::fprintf(stderr, "the Wayland desktop did not start: %s\n", qPrintable(desktop.whyNot()));
    return 1;
  }
  vantrel::test::DevService service;
  if (!service.isRunning()) {
    std::fprintf(stderr, "the local service did not start: %s\n", qPrintable(service.errorString()));
    return 1;
  }
  bench::Figure cpu{"CPU while tracking on Wayland (sway), window shown, no input, " + std::to_string(seconds) + " s",
                    "% of a core"};
  cpu.floor = bench::Floor{"bare Qt program ticking 1/s on the same desktop"};
  // Twice the bare ticker on XWayland here: the question a second to the compositor, and no more.
  cpu.goalBelow = 0.12;
  for (int run = 0; run < kRuns; ++run) {
    QTemporaryDir homes;
    const QString secondsText = QString::number(seconds);
    const auto tracking =
        startOnDesktop(desktop, QStringLiteral(SESSION_PROBE),
                       {service.origin(), service.issueAccessToken(), secondsText, "shown"}, homes.filePath("probe"));
    const auto bare =
        startOnDesktop(desktop, QStringLiteral(BARE_TICKER_PROBE), {secondsText, "shown"}, homes.filePath("bare"));
    const std::optional<bench::ProbeUsage> trackingUsage = bench::usageOf(*tracking, "tracking", seconds);
    const std::optional<bench::ProbeUsage> bareUsage = bench::usageOf(*bare, "bare ticker", seconds);
    if (!trackingUsage || !bareUsage) return 1;
    cpu.runs.push_back(trackingUsage->cpuPercent);
    cpu.floor->runs.push_back(bareUsage->cpuPercent);
  }
  bench::report(cpu);
  return 0;
}
