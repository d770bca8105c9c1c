// What asking the desktop's proxy settings costs the UI thread, where every request asks them (SystemProxy): the
// first question of a run, and each one after it, with no settings (the floor), with a proxy variable, and with
// GNOME's settings naming a PAC file that libproxy runs. Each way is measured in a process of its own, since libproxy
// reads the desktop's settings once a run.
#include "figure.h"
#include "isolated_environment.h"
#include "proxy_script_engine.h"
#include "shell/system_proxy.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kRuns = 5;
constexpr int kLookups = 200;
const char* const kProbe = "--probe";

// In the probe: one first question and kLookups more, printed as "first each" in milliseconds.
int probe() {
  vantrel::SystemProxy proxies;
  const QNetworkProxyQuery query(QUrl(QStringLiteral("https://vantrel.example/api/v1/me/tracking/activities")));
  QElapsedTimer clock;
  clock.start();
  proxies.queryProxy(query);
  const double first = clock.nsecsElapsed() / 1e6;
  clock.restart();
  for (int i = 0; i < kLookups; ++i) proxies.queryProxy(query);
  std::printf("%f %f\n", first, clock.nsecsElapsed() / 1e6 / kLookups);
  vantrel::ProxyScriptEngine::keepLoadedToTheEnd();
  return 0;
}

struct Way {
  std::string name;
  QProcessEnvironment environment;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc > 1 && QLatin1String(argv[1]) == QLatin1String(kProbe)) return probe();

  QTemporaryDir folder;
  const QString pac = folder.filePath(QStringLiteral("proxy.pac"));
  QFile pacFile(pac);
  if (!pacFile.open(QIODevice::WriteOnly)) return 1;
  pacFile.write(
      "function FindProxyForURL(url, host) {\n"
      "  if (shExpMatch(host, \"*.internal\") || isPlainHostName(host)) return \"DIRECT\";\n"
      "  return \"PROXY proxy.example:3128; DIRECT\";\n"
      "}\n");
  pacFile.close();
  QDir(folder.path()).mkpath(QStringLiteral("config/glib-2.0/settings"));
  QFile keyfile(folder.filePath(QStringLiteral("config/glib-2.0/settings/keyfile")));
  if (!keyfile.open(QIODevice::WriteOnly)) return 1;
  keyfile.write("[system/proxy]\nmode='auto'\nautoconfig-url='file://" + pac.toUtf8() + "'\n");
  keyfile.close();

  // No desktop's proxy settings: none of the developer's own reach the floor.
  const QProcessEnvironment bare = vantrel::test::isolatedEnvironment(folder.path());
  QProcessEnvironment variable = bare;
  variable.insert(QStringLiteral("https_proxy"), QStringLiteral("http://proxy.example:3128"));
  QProcessEnvironment gnome = bare;
  gnome.insert(QStringLiteral("DESKTOP_SESSION"), QStringLiteral("gnome"));
  gnome.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("keyfile"));

  const std::vector<Way> ways = {{"no proxy settings", bare}, {"https_proxy", variable}, {"GNOME's PAC file", gnome}};
  std::vector<std::vector<double>> firsts(ways.size()), eaches(ways.size());
  for (int run = 0; run < kRuns; ++run) {
    for (size_t way = 0; way < ways.size(); ++way) {
      QProcess child;
      child.setProcessEnvironment(ways[way].environment);
      child.start(QCoreApplication::applicationFilePath(), {QLatin1String(kProbe)});
      if (!child.waitForFinished(30000) || child.exitCode() != 0) {
        std::fprintf(stderr, "the probe for %s failed\n", ways[way].name.c_str());
        return 1;
      }
      const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split(' ');
      if (figures.size() != 2) return 1;
      firsts[way].push_back(figures[0].toDouble());
      eaches[way].push_back(figures[1].toDouble());
    }
  }
  for (size_t way = 1; way < ways.size(); ++way) {
    bench::report({"proxy lookup, " + ways[way].name + ", first of a run", "ms", firsts[way],
                   bench::Floor{ways[0].name, firsts[0]}});
    bench::Figure each{"proxy lookup, " + ways[way].name + ", each after", "ms", eaches[way],
                       bench::Floor{ways[0].name, eaches[0]}};
    // A request's lookup runs on the UI thread: well inside a frame.
    each.goalBelow = 2;
    bench::report(each);
  }
  return 0;
}
