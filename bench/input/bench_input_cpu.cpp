// Whole-process CPU of a program listening to the input channel while the desktop is busy: 1,000 input events a
// second (600 pointer steps, 100 key presses and releases, 100 clicks) injected through XTest into an Xvfb of our
// own, in five stretches, against the same program idle. A bare Xlib client takes the same events at the same
// time: the floor. CPU time is each process's time on a processor, as the scheduler counts it.
#include "figure.h"
#include "x_session.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <time.h>
#include <unistd.h>

#include <cstdio>

namespace {

constexpr int kIdleMs = 5000;
constexpr int kBusyMs = 4000;
constexpr int kBusyRuns = 5;

// CPU time of a process, in ms, summed over its threads from the scheduler's own nanosecond count: /proc's user and
// system times come in 10 ms ticks, too coarse for a few seconds of light work.
double cpuMs(qint64 pid) {
  double ns = 0;
  const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
  for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QFile schedstat(tasks.filePath(task + QStringLiteral("/schedstat")));
    if (schedstat.open(QIODevice::ReadOnly)) ns += schedstat.readAll().split(' ').value(0).toDouble();
  }
  return ns / 1e6;
}

void sleepUntil(timespec& next, long stepNs) {
  next.tv_nsec += stepNs;
  while (next.tv_nsec >= 1000000000L) {
    next.tv_nsec -= 1000000000L;
    ++next.tv_sec;
  }
  clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
}

// Every 10 ms: 6 pointer steps, a key press and release, a button press and release.
long inject(Display* display, int durationMs) {
  const KeyCode key = XKeysymToKeycode(display, XK_a);
  timespec next{};
  clock_gettime(CLOCK_MONOTONIC, &next);
  long events = 0;
  for (int batch = 0; batch < durationMs / 10; ++batch) {
    for (int i = 0; i < 6; ++i) XTestFakeRelativeMotionEvent(display, i % 2 ? -3 : 3, 1, CurrentTime);
    XTestFakeKeyEvent(display, key, True, CurrentTime);
    XTestFakeKeyEvent(display, key, False, CurrentTime);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XFlush(display);
    events += 10;
    sleepUntil(next, 10 * 1000 * 1000L);
  }
  XSync(display, False);
  return events;
}

// Starts a listener on the bench's X server and waits for its "listening".
bool startListener(QProcess& process, const QString& program, const QStringList& arguments, const QString& display) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("DISPLAY"), display);
  process.setProcessEnvironment(environment);
  process.start(program, arguments);
  if (!process.waitForReadyRead(10000) || process.readLine().trimmed() != "listening") {
    std::fprintf(stderr, "%s did not start: %s\n", qPrintable(program), process.readAllStandardError().constData());
    return false;
  }
  return true;
}

}  // namespace

int main() {
  vantrel::test::XSession x;
  if (!x.isRunning()) {
    std::fprintf(stderr, "no X server: %s\n", qPrintable(x.errorString()));
    return 1;
  }
  Display* display = XOpenDisplay(x.display().toLatin1().constData());
  if (!display) return 1;

  QProcess probe;
  QProcess bare;
  const int probeMs = kIdleMs + kBusyRuns * kBusyMs + 2500;
  if (!startListener(probe, QStringLiteral(INPUT_LISTENER_PROBE), {QString::number(probeMs)}, x.display()) ||
      !startListener(bare, QStringLiteral(BARE_XI2_LISTENER), {}, x.display())) {
    return 1;
  }

  const double idleStart = cpuMs(probe.processId());
  usleep(kIdleMs * 1000);
  const double idleEnd = cpuMs(probe.processId());
  std::printf("idle listener: %.1f ms CPU over %.1f s (%.2f%% of a core)\n", idleEnd - idleStart, kIdleMs / 1000.0,
              (idleEnd - idleStart) / kIdleMs * 100);

  bench::Figure perEvent{"input listener CPU per event, 1,000 events/s", "µs"};
  perEvent.floor = bench::Floor{"bare Xlib client"};
  long injected = 0;
  for (int run = 0; run < kBusyRuns; ++run) {
    const double probeBefore = cpuMs(probe.processId());
    const double bareBefore = cpuMs(bare.processId());
    QElapsedTimer clock;
    clock.start();
    const long events = inject(display, kBusyMs);
    injected += events;
    const double probeCpu = cpuMs(probe.processId()) - probeBefore;
    const double bareCpu = cpuMs(bare.processId()) - bareBefore;
    std::printf("busy stretch %d: %ld events in %.1f s; listener %.1f ms CPU, bare client %.1f ms CPU\n", run + 1,
                events, clock.elapsed() / 1000.0, probeCpu, bareCpu);
    perEvent.runs.push_back(probeCpu * 1000.0 / double(events));
    perEvent.floor->runs.push_back(bareCpu * 1000.0 / double(events));
  }

  probe.waitForFinished(10000);
  bare.kill();
  bare.waitForFinished(10000);
  XCloseDisplay(display);
  std::printf("injected %ld events; counted: %s\n", injected, probe.readAllStandardOutput().trimmed().constData());
  bench::report(perEvent);
  return 0;
}
