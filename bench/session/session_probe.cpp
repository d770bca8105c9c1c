// The real program signed in on the home screen with a session running and no input, for a while: prints the CPU
// time it used over that stretch and its peak resident memory.
//
//   session_probe SERVICE_ORIGIN ACCESS_TOKEN SECONDS shown|hidden
//
// Hidden is the window minimised or covered, as it is most of a working day: the program is told so as a window
// system tells it, through the window's visibility.
//
// Run it with XDG_DATA_HOME set to a fresh folder: it signs in and grants the consents there before the program
// starts, so the program goes from its start screen straight to the home screen, as a returning user's does.
#include "account/secret_box_token_protector.h"
#include "account/user_local_storage.h"
#include "core/error_reporting.h"
#include "desktop/permission_service.h"
#include "process_usage.h"
#include "program.h"
#include "screens/monitoring_info_flag.h"
#include "shell/storage_service.h"
#include "tracking/assigned_projects.h"
#include "tracking/tracker_provider.h"

#include <QApplication>
#include <QWidget>

#include <cstdio>

namespace {

struct Options {
  QString origin;
  QString token;
  int seconds = 60;
  bool hidden = false;
};

QCoro::Task<> signInAsAReturningUser(QString token) {
  vantrel::StandardAppPaths paths;
  vantrel::StorageService storage(paths);
  vantrel::SecretBoxTokenProtector protector(paths);
  vantrel::SystemClock clock;
  vantrel::UserLocalStorage tokens(storage, protector, clock);
  co_await storage.init();
  co_await tokens.saveSignIn(token);
  for (const vantrel::AppPermission permission : vantrel::allPermissions()) {
    co_await storage.setBool(vantrel::PermissionService::flagKey(permission), true);
  }
  co_await storage.setBool(vantrel::MonitoringInfoFlag::kKey, true);
}

QCoro::Task<> waitFor(std::chrono::milliseconds delay) {
  vantrel::QtTimers timers;
  co_await timers.sleep(delay);
}

QCoro::Task<> run(vantrel::Program* program, Options options) {
  co_await signInAsAReturningUser(options.token);
  co_await program->start();
  vantrel::TrackerProvider& tracker = program->application().services().context()->tracker;
  vantrel::AssignedProjects& projects = program->application().services().context()->projects;
  // The home screen loads the projects after its first frame.
  for (int i = 0; i < 200 && !projects.isLoaded(); ++i) co_await waitFor(std::chrono::milliseconds(50));
  if (projects.isEmpty()) {
    std::fprintf(stderr, "session_probe: the home screen never showed the projects\n");
    QCoreApplication::exit(1);
    co_return;
  }
  projects.select(projects.projects().first());
  co_await tracker.start();
  if (tracker.status() != vantrel::TimerStatus::active) {
    std::fprintf(stderr, "session_probe: the session did not start\n");
    QCoreApplication::exit(1);
    co_return;
  }
  if (options.hidden) {
    for (QWidget* window : QApplication::topLevelWidgets()) window->hide();
  }
  co_await waitFor(std::chrono::seconds(2));  // past the start's own work
  const double cpuBefore = bench::cpuSecondsOfThisProcess();
  co_await waitFor(std::chrono::seconds(options.seconds));
  const double cpu = bench::cpuSecondsOfThisProcess() - cpuBefore;
  std::printf("cpu_ms=%.1f seconds=%d elapsed=%s peak_rss_kb=%ld\n", cpu * 1000.0, options.seconds,
              qPrintable(tracker.elapsedText()), bench::peakRssKbOfThisProcess());
  std::fflush(stdout);
  // The service keeps one open session per user: the next run starts its own once this one's stop, which waits in the
  // outbox, has gone.
  co_await tracker.endForSignOut();
  QCoreApplication::exit(0);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: session_probe SERVICE_ORIGIN ACCESS_TOKEN SECONDS shown|hidden\n");
    return 2;
  }
  Options options;
  options.origin = QString::fromLocal8Bit(argv[1]);
  options.token = QString::fromLocal8Bit(argv[2]);
  options.seconds = QByteArray(argv[3]).toInt();
  options.hidden = QByteArray(argv[4]) == "hidden";
  // The program reads the origin from its arguments.
  QByteArray originArgument = "--service-origin=" + options.origin.toUtf8();
  char* programArgv[] = {argv[0], originArgument.data(), nullptr};
  int programArgc = 2;
  vantrel::Program program(programArgc, programArgv);
  vantrel::startDetached(run(&program, options), QStringLiteral("bench"));
  return program.exec();
}
