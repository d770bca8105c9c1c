#pragma once

#include <QProcess>

#include <csignal>

#include <sys/prctl.h>

namespace vantrel::test {

// A program a test starts ends when the test's process does, even when the test crashes or is aborted (by QtTest's
// watchdog, a sanitizer, ctest's time-out) and runs no destructors: nothing it started lives on holding a display,
// a port, or the test's output open for ctest, which would then wait for its own time-out.
inline void endWithTheTest(QProcess& process) {
  process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
}

// Ends a program a test started as a session end would (SIGTERM), and kills it when it has not ended within
// `graceMs`; returns once it is gone.
inline void endProgram(QProcess& process, int graceMs = 5000) {
  if (process.state() == QProcess::NotRunning) return;
  process.terminate();
  if (!process.waitForFinished(graceMs)) {
    process.kill();
    process.waitForFinished(5000);
  }
}

}  // namespace vantrel::test
