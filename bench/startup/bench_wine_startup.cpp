// The Windows program's start to its first painted frame under Wine, on an X server of its own: 10 runs of the real
// program's probe and of a bare Qt Widgets window built for Windows, one after the other, each started by `wine` as a
// user's click would, beside the installed program's DLLs, plugins and fonts. Wine's own start (its loader and the
// wineserver's answers) is in both.
//
// The probes come from the Windows build (scripts/build-windows-app); without them the figures have no runs.
#include "figure.h"
#include "probe_runs.h"
#include "wine_prefix.h"
#include "x_session.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

const QString kBuild = QStringLiteral(WINDOWS_APP_BUILD);

// The program's folder as the setup program installs it, with the probes beside the program.
bool copyProgramFolder(const QString& to) {
  const QDir from(kBuild + QStringLiteral("/folder"));
  QDirIterator files(from.path(), QDir::Files, QDirIterator::Subdirectories);
  while (files.hasNext()) {
    const QString file = files.next();
    const QString target = to + u'/' + from.relativeFilePath(file);
    if (!QDir().mkpath(QFileInfo(target).path()) || !QFile::copy(file, target)) return false;
  }
  for (const char* probe : {"first_frame_probe.exe", "bare_window_probe.exe"}) {
    if (!QFile::copy(kBuild + QStringLiteral("/bench/startup/") + QLatin1String(probe),
                     to + u'/' + QLatin1String(probe)))
      return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QTemporaryDir folder;
  bench::Probe program{folder.filePath(QStringLiteral("first_frame_probe.exe")), {}};
  bench::Probe bare{folder.filePath(QStringLiteral("bare_window_probe.exe")), {}};
  if (!copyProgramFolder(folder.path())) {
    std::fprintf(stderr, "not measured: no Windows program and probes in %s (scripts/build-windows-app builds them)\n",
                 qPrintable(kBuild));
  } else {
    vantrel::test::XSession x;
    vantrel::test::WinePrefix wine(x);
    if (!x.isRunning() || !wine.errorString().isEmpty()) {
      std::fprintf(stderr, "no Wine session: %s %s\n", qPrintable(x.errorString()), qPrintable(wine.errorString()));
      return 1;
    }
    bench::measureProbes({&program, &bare}, 10, wine.environment(), {QStringLiteral("wine")});
  }
  const char* floor = "bare Qt window under Wine";
  bench::report({"Windows program under Wine: start to first frame", "ms", program.runs.firstFrameMs,
                 bench::Floor{floor, bare.runs.firstFrameMs}});
  bench::report({"Windows program under Wine: peak working set at first frame", "MB", program.runs.peakMb,
                 bench::Floor{floor, bare.runs.peakMb}});
  return 0;
}
