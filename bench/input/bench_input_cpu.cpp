// Whole-process CPU of a program listening to the input channel while the desktop is busy: 1,000 input events a
// second (600 pointer steps, 100 key presses and releases, 100 clicks) injected through XTest into an Xvfb of our
// own, against the same program idle. CPU time is the listener's user + system time from /proc.
#include "x_session.h"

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
constexpr int kBusyMs = 10000;

// User + system time of a process, in ms; -1 when it cannot be read.
double cpuMs(qint64 pid) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return -1;
  const QByteArray text = stat.readAll();
  // Fields after the command name, which may hold spaces and ends at the last ')'.
  const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
  if (fields.size() < 13) return -1;
  const double ticks = fields[11].toDouble() + fields[12].toDouble();  // utime, stime
  return ticks * 1000.0 / double(sysconf(_SC_CLK_TCK));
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
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("DISPLAY"), x.display());
  probe.setProcessEnvironment(environment);
  probe.start(QStringLiteral(INPUT_LISTENER_PROBE), {QString::number(kIdleMs + kBusyMs + 2500)});
  if (!probe.waitForReadyRead(10000) || probe.readLine().trimmed() != "listening") {
    std::fprintf(stderr, "the listener did not start: %s\n", probe.readAllStandardError().constData());
    return 1;
  }
  const qint64 pid = probe.processId();

  const double idleStart = cpuMs(pid);
  usleep(kIdleMs * 1000);
  const double idleEnd = cpuMs(pid);

  QElapsedTimer clock;
  clock.start();
  const long events = inject(display, kBusyMs);
  const double busySeconds = clock.elapsed() / 1000.0;
  const double busyEnd = cpuMs(pid);

  probe.waitForFinished(10000);
  const QByteArray counted = probe.readAllStandardOutput().trimmed();
  XCloseDisplay(display);

  std::printf("idle listener:  %6.1f ms CPU over %.1f s (%.2f%% of a core)\n", idleEnd - idleStart, kIdleMs / 1000.0,
              (idleEnd - idleStart) / kIdleMs * 100);
  std::printf("busy listener:  %6.1f ms CPU over %.1f s (%.2f%% of a core), %ld events injected (%.0f/s)\n",
              busyEnd - idleEnd, busySeconds, (busyEnd - idleEnd) / (busySeconds * 1000) * 100, events,
              events / busySeconds);
  std::printf("per event:      %.1f us of listener CPU\n", (busyEnd - idleEnd) * 1000.0 / double(events));
  std::printf("counted:        %s\n", counted.constData());
  return 0;
}
