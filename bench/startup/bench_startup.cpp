// Process start to first painted frame, offscreen: 20 runs of the real program and of a bare Qt Widgets window, one
// after the other so that both see the same moments of the machine, with the peak resident memory each reached by
// then. Beside them a bare window that draws one line of text: what the font configuration's start costs any
// program that shows a word.
#include "figure.h"
#include "isolated_environment.h"
#include "probe_runs.h"

#include <QCoreApplication>
#include <QTemporaryDir>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  bench::Probe program{QStringLiteral(FIRST_FRAME_PROBE), {}};
  bench::Probe bare{QStringLiteral(BARE_WINDOW_PROBE), {}};
  bench::Probe bareWithText{QStringLiteral(BARE_WINDOW_PROBE), {QStringLiteral("text")}};
  // None of the desktop session the benchmark was started from: no keychain on a developer's bus is reached.
  const QTemporaryDir dataHome;
  QProcessEnvironment environment = vantrel::test::isolatedEnvironment(dataHome.path());
  environment.insert("QT_QPA_PLATFORM", "offscreen");
  bench::measureProbes({&program, &bare, &bareWithText}, 20, environment);
  const char* floor = "bare Qt window";
  bench::report(
      {"start to first frame", "ms", program.runs.firstFrameMs, bench::Floor{floor, bare.runs.firstFrameMs}, 150});
  bench::report({"start to first frame, beside a window with a line of text", "ms", program.runs.firstFrameMs,
                 bench::Floor{"bare Qt window with a label", bareWithText.runs.firstFrameMs}});
  bench::report({"peak RSS at first frame", "MB", program.runs.peakMb, bench::Floor{floor, bare.runs.peakMb}, 50});
  return 0;
}
