#include "wayland_desktop.h"

#include "ends_with_the_test.h"
#include "isolated_environment.h"
#include "session_bus_daemon.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSaveFile>
#include <QThread>

namespace vantrel::test {
namespace {

// What the whole start may take, and what a helper waits for sway or a tool.
constexpr int kStartMs = 20000;
constexpr int kToolMs = 5000;
// What is read of a tool's answer or a log: far more than they give, and never the whole of a runaway one.
constexpr qint64 kAnswerBytes = 1 << 20;
constexpr qint64 kLogTailBytes = 3000;
// More outputs than any layout here has; the rest of a wild answer is not looked at.
constexpr int kMaxOutputs = 16;

const QList<WaylandDesktop::Output> kLayout = {{QStringLiteral("HEADLESS-1"), QRect(0, 0, 1280, 800)},
                                               {QStringLiteral("HEADLESS-2"), QRect(1280, 0, 1024, 768)}};

bool writeFile(const QString& path, const QByteArray& content, QFileDevice::Permissions permissions = {}) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  file.write(content);
  if (!file.commit()) return false;
  return permissions == QFileDevice::Permissions() || QFile::setPermissions(path, permissions);
}

// A path as one word for sh, whatever it holds.
QByteArray shellQuoted(const QString& path) {
  QByteArray quoted = path.toUtf8();
  quoted.replace('\'', "'\\''");
  return '\'' + quoted + '\'';
}

// Runs a tool to its end with `input` on its standard input, at most kToolMs; its exit code, or -1 when it did not
// start, crashed or took too long.
int runTool(QProcess& tool, const QString& program, const QStringList& arguments, const QByteArray& input = {}) {
  endWithTheTest(tool);
  tool.start(program, arguments);
  if (!tool.waitForStarted(kToolMs)) return -1;
  tool.write(input);
  tool.closeWriteChannel();
  if (!tool.waitForFinished(kToolMs)) {
    endProgram(tool, 0);
    return -1;
  }
  return tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
}

}  // namespace

struct WaylandDesktop::Program {
  QString name;
  QString log;
  QProcess process;
};

WaylandDesktop::WaylandDesktop() : WaylandDesktop(Options()) {}

WaylandDesktop::WaylandDesktop(Options options) {
  start(options);
}

WaylandDesktop::~WaylandDesktop() {
  for (auto program = m_programs.rbegin(); program != m_programs.rend(); ++program) endProgram((*program)->process);
}

void WaylandDesktop::start(const Options& options) {
  m_deadline = QDeadlineTimer(kStartMs);
  if (!m_folder.isValid()) {
    fail(QStringLiteral("no folder for the desktop: %1").arg(m_folder.errorString()));
    return;
  }
  if (!prepareFolders() || !startSway() || !waitForOutputs() || !waitForXWayland()) return;
  if (options.portals && startBus()) startPortals();
}

bool WaylandDesktop::isRunning() const {
  return whyNot().isEmpty();
}

QString WaylandDesktop::whyNot() const {
  if (!m_error.isEmpty()) return m_error;
  if (m_programs.empty()) return QStringLiteral("nothing was started");
  for (const auto& program : m_programs) {
    if (program->process.state() != QProcess::Running) {
      return QStringLiteral("%1 has ended (exit code %2); see %3")
          .arg(program->name)
          .arg(program->process.exitCode())
          .arg(program->log);
    }
  }
  return QString();
}

QString WaylandDesktop::home() const {
  return m_folder.filePath(QStringLiteral("home"));
}

QString WaylandDesktop::runtimeFolder() const {
  return QDir(home()).filePath(QStringLiteral("runtime"));
}

QProcessEnvironment WaylandDesktop::environment() const {
  QProcessEnvironment environment = isolatedEnvironment(home());
  addTo(environment);
  return environment;
}

void WaylandDesktop::addTo(QProcessEnvironment& environment) const {
  environment.insert(QStringLiteral("WAYLAND_DISPLAY"), m_waylandDisplay);
  environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeFolder());
  environment.insert(QStringLiteral("DISPLAY"), m_xDisplay);
  environment.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
  environment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("sway"));
  environment.insert(QStringLiteral("SWAYSOCK"), m_swaySocket);
  // Without the portals there is no bus of the desktop's; the one the environment names (none, when isolated) stays.
  if (!m_busAddress.isEmpty()) environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_busAddress);
}

void WaylandDesktop::applyToThisProcess() const {
  QProcessEnvironment variables;
  addTo(variables);
  for (const QString& name : variables.keys())
    qputenv(name.toLocal8Bit().constData(), variables.value(name).toLocal8Bit());
}

bool WaylandDesktop::prepareFolders() {
  // isolatedEnvironment() makes the home's folders, the runtime folder private as libwayland and D-Bus want it.
  m_environment = isolatedEnvironment(home());
  m_environment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("sway"));
  m_environment.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
  const QDir folder(m_folder.path());
  if (!folder.mkpath(QStringLiteral("logs")) || !QDir(home()).mkpath(QStringLiteral("config/xdg-desktop-portal-wlr")))
    return fail(QStringLiteral("could not make the desktop's folders in %1").arg(m_folder.path()));
  return chooseOutput(kLayout.front().name) || fail(QStringLiteral("could not write the output chooser's answer"));
}

bool WaylandDesktop::startSway() {
  const QDir folder(m_folder.path());
  // sway runs what its configuration execs once it is serving, with the variables a client needs set: the script
  // hands them over, and its file showing up tells that sway is up.
  const QString started = folder.filePath(QStringLiteral("sway-started"));
  const QString script = folder.filePath(QStringLiteral("sway-started.sh"));
  if (!writeFile(script,
                 "#!/bin/sh\n"
                 "printf '%s\\n%s\\n%s\\n' \"$WAYLAND_DISPLAY\" \"$DISPLAY\" \"$SWAYSOCK\" > \"$1.part\" && "
                 "mv \"$1.part\" \"$1\"\n",
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
    return fail(QStringLiteral("could not write %1").arg(script));

  // XWayland starts with sway (force), not at its first client, so that an X11 client finds it up at once.
  const QString config = folder.filePath(QStringLiteral("sway.config"));
  QByteArray text;
  for (const Output& output : kLayout) {
    text += QStringLiteral("output %1 resolution %2x%3 position %4 %5\n")
                .arg(output.name)
                .arg(output.geometry.width())
                .arg(output.geometry.height())
                .arg(output.geometry.x())
                .arg(output.geometry.y())
                .toUtf8();
  }
  text += "xwayland force\n";
  text += "exec " + shellQuoted(script) + ' ' + shellQuoted(started) + '\n';
  if (!writeFile(config, text)) return fail(QStringLiteral("could not write %1").arg(config));

  QProcessEnvironment environment = m_environment;
  environment.insert(QStringLiteral("WLR_BACKENDS"), QStringLiteral("headless"));
  environment.insert(QStringLiteral("WLR_RENDERER"), QStringLiteral("pixman"));
  environment.insert(QStringLiteral("WLR_HEADLESS_OUTPUTS"), QString::number(kLayout.size()));
  environment.insert(QStringLiteral("WLR_LIBINPUT_NO_DEVICES"), QStringLiteral("1"));
  Program* sway =
      startProgram(QStringLiteral("sway"), QStringLiteral("sway"), {QStringLiteral("--config"), config}, environment);
  if (!sway) return false;

  while (!QFile::exists(started)) {
    if (sway->process.state() != QProcess::Running)
      return fail(QStringLiteral("sway ended at its start (exit code %1)").arg(sway->process.exitCode()));
    if (m_deadline.hasExpired()) return fail(QStringLiteral("sway did not start within %1 ms").arg(kStartMs));
    QThread::msleep(20);
  }
  QFile file(started);
  if (!file.open(QIODevice::ReadOnly)) return fail(QStringLiteral("could not read %1").arg(started));
  const QList<QByteArray> lines = file.read(4096).split('\n');
  if (lines.size() < 3 || lines[0].isEmpty() || lines[1].isEmpty() || lines[2].isEmpty())
    return fail(QStringLiteral("sway gave no Wayland display, X display or IPC socket"));
  m_waylandDisplay = QString::fromUtf8(lines[0]);
  m_xDisplay = QString::fromUtf8(lines[1]);
  m_swaySocket = QString::fromUtf8(lines[2]);
  m_environment.insert(QStringLiteral("WAYLAND_DISPLAY"), m_waylandDisplay);
  return true;
}

bool WaylandDesktop::waitForOutputs() {
  QList<Output> seen;
  while (!m_deadline.hasExpired()) {
    seen = outputs();
    if (seen == kLayout) return true;
    QThread::msleep(20);
  }
  QStringList names;
  for (const Output& output : seen) {
    names << QStringLiteral("%1 %2x%3 at %4,%5")
                 .arg(output.name)
                 .arg(output.geometry.width())
                 .arg(output.geometry.height())
                 .arg(output.geometry.x())
                 .arg(output.geometry.y());
  }
  return fail(QStringLiteral("sway did not lay out its outputs as configured; it shows: %1")
                  .arg(names.isEmpty() ? QStringLiteral("none") : names.join(QStringLiteral(", "))));
}

bool WaylandDesktop::waitForXWayland() {
  while (true) {
    QProcess probe;
    probe.setProcessEnvironment(m_environment);
    probe.setStandardOutputFile(QProcess::nullDevice());
    probe.setStandardErrorFile(QProcess::nullDevice());
    if (runTool(probe, QStringLiteral("xdpyinfo"), {QStringLiteral("-display"), m_xDisplay}) == 0) return true;
    if (m_deadline.hasExpired())
      return fail(
          QStringLiteral("XWayland on %1 did not take an X11 client within %2 ms").arg(m_xDisplay).arg(kStartMs));
    QThread::msleep(50);
  }
}

bool WaylandDesktop::startBus() {
  Program* bus = addProgram(QStringLiteral("dbus-daemon"));
  bus->process.setProcessEnvironment(m_environment);
  bus->process.setStandardErrorFile(bus->log);
  m_busAddress = startSessionBusDaemon(bus->process, m_folder.path(),
                                       u"unix:path=" + QDir(m_folder.path()).filePath(QStringLiteral("bus")));
  if (m_busAddress.isEmpty())
    return fail(QStringLiteral("dbus-daemon did not start a session bus: %1").arg(bus->process.errorString()));
  m_environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_busAddress);
  return true;
}

bool WaylandDesktop::startPortals() {
  // The output chooser answers what the test last chose, without a dialog.
  const QDir folder(m_folder.path());
  const QString chooser = folder.filePath(QStringLiteral("choose-output.sh"));
  if (!writeFile(chooser, "#!/bin/sh\nexec cat " + shellQuoted(folder.filePath(QStringLiteral("chosen-output"))) + '\n',
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
    return fail(QStringLiteral("could not write %1").arg(chooser));
  const QString config = QDir(home()).filePath(QStringLiteral("config/xdg-desktop-portal-wlr/config"));
  if (!writeFile(config, "[screencast]\nchooser_type=simple\nchooser_cmd=" + shellQuoted(chooser) + '\n'))
    return fail(QStringLiteral("could not write %1").arg(config));

  // PipeWire first: the portal's backend makes its streams there, and gives up on screen casts without it.
  Program* pipewire = startProgram(QStringLiteral("pipewire"), QStringLiteral("pipewire"), {}, m_environment);
  if (!pipewire) return false;
  const QString socket = QDir(runtimeFolder()).filePath(QStringLiteral("pipewire-0"));
  while (!QFile::exists(socket)) {
    if (pipewire->process.state() != QProcess::Running)
      return fail(QStringLiteral("pipewire ended at its start (exit code %1)").arg(pipewire->process.exitCode()));
    if (m_deadline.hasExpired()) return fail(QStringLiteral("pipewire made no socket within %1 ms").arg(kStartMs));
    QThread::msleep(20);
  }
  if (!startProgram(QStringLiteral("wireplumber"), QStringLiteral("wireplumber"), {}, m_environment)) return false;

  QProcessEnvironment backend = m_environment;
  backend.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(WAYLAND_DESKTOP_SCREENCOPY_SHIM));
  // Each answers on the bus before the one that asks it starts: the portal looks for its backends once, at its start,
  // and the bus here starts nothing on demand. The backend's debug log tells which output the chooser chose.
  const struct {
    QString name;
    QStringList arguments;
    QProcessEnvironment environment;
    QString busName;
  } services[] = {
      {QStringLiteral("xdg-permission-store"),
       {},
       m_environment,
       QStringLiteral("org.freedesktop.impl.portal.PermissionStore")},
      {QStringLiteral("xdg-desktop-portal-wlr"),
       {QStringLiteral("--loglevel"), QStringLiteral("DEBUG")},
       backend,
       QStringLiteral("org.freedesktop.impl.portal.desktop.wlr")},
      {QStringLiteral("xdg-desktop-portal"), {}, m_environment, QStringLiteral("org.freedesktop.portal.Desktop")},
  };
  for (const auto& service : services) {
    const Program* program =
        startProgram(service.name, u"/usr/libexec/" + service.name, service.arguments, service.environment);
    if (!program || !waitForBusName(service.busName, *program)) return false;
  }
  return true;
}

WaylandDesktop::Program* WaylandDesktop::addProgram(const QString& name) {
  auto program = std::make_unique<Program>();
  program->name = name;
  program->log = QDir(m_folder.path()).filePath(u"logs/" + name + u".log");
  endWithTheTest(program->process);
  m_programs.push_back(std::move(program));
  return m_programs.back().get();
}

WaylandDesktop::Program* WaylandDesktop::startProgram(const QString& name, const QString& executable,
                                                      const QStringList& arguments,
                                                      const QProcessEnvironment& environment) {
  Program* program = addProgram(name);
  program->process.setProcessEnvironment(environment);
  program->process.setProcessChannelMode(QProcess::MergedChannels);
  program->process.setStandardOutputFile(program->log);
  program->process.start(executable, arguments);
  if (!program->process.waitForStarted(kToolMs)) {
    fail(QStringLiteral("%1 did not start: %2").arg(name, program->process.errorString()));
    return nullptr;
  }
  return program;
}

bool WaylandDesktop::waitForBusName(const QString& name, const Program& owner) {
  const QString connectionName = QStringLiteral("wayland-desktop-%1").arg(reinterpret_cast<quintptr>(this));
  bool found = false;
  {
    QDBusConnection bus = QDBusConnection::connectToBus(m_busAddress, connectionName);
    while (bus.isConnected() && !(found = bus.interface()->isServiceRegistered(name))) {
      if (owner.process.state() != QProcess::Running || m_deadline.hasExpired()) break;
      QThread::msleep(20);
    }
  }
  QDBusConnection::disconnectFromBus(connectionName);
  if (found) return true;
  if (owner.process.state() != QProcess::Running)
    return fail(QStringLiteral("%1 ended at its start (exit code %2)").arg(owner.name).arg(owner.process.exitCode()));
  return fail(QStringLiteral("%1 did not take %2 on the bus within %3 ms").arg(owner.name, name).arg(kStartMs));
}

QList<WaylandDesktop::Output> WaylandDesktop::outputs() {
  QByteArray reply;
  if (!swaymsg({QStringLiteral("-t"), QStringLiteral("get_outputs")}, &reply)) return {};
  const QJsonArray array = QJsonDocument::fromJson(reply).array();
  QList<Output> found;
  for (qsizetype i = 0; i < array.size() && i < kMaxOutputs; ++i) {
    const QJsonObject output = array.at(i).toObject();
    const QJsonObject rect = output.value(QLatin1String("rect")).toObject();
    const QString name = output.value(QLatin1String("name")).toString();
    if (name.isEmpty() || !output.value(QLatin1String("active")).toBool()) continue;
    // toInt() gives 0 for what is not a number, and a number out of int's range is no size a test would look for.
    found.append({name.left(64),
                  QRect(rect.value(QLatin1String("x")).toInt(), rect.value(QLatin1String("y")).toInt(),
                        rect.value(QLatin1String("width")).toInt(), rect.value(QLatin1String("height")).toInt())});
  }
  return found;
}

bool WaylandDesktop::swaymsg(const QStringList& arguments, QByteArray* reply) {
  if (m_swaySocket.isEmpty()) return false;
  QProcess tool;
  tool.setProcessEnvironment(m_environment);
  tool.setStandardErrorFile(QProcess::nullDevice());
  const bool done =
      runTool(tool, QStringLiteral("swaymsg"), QStringList{QStringLiteral("--socket"), m_swaySocket} + arguments) == 0;
  if (reply) *reply = tool.read(kAnswerBytes);
  return done;
}

bool WaylandDesktop::typeText(const QString& text) {
  QProcess tool;
  tool.setProcessEnvironment(m_environment);
  tool.setStandardOutputFile(QProcess::nullDevice());
  tool.setStandardErrorFile(QProcess::nullDevice());
  // From its standard input: as an argument, text that starts with a dash would be taken for an option.
  return runTool(tool, QStringLiteral("wtype"), {QStringLiteral("-")}, text.toUtf8()) == 0;
}

bool WaylandDesktop::chooseOutput(const QString& name) {
  // The chooser prints it as it is: a name with a line break in it would be two answers.
  if (name.contains(QLatin1Char('\n'))) return false;
  return writeFile(QDir(m_folder.path()).filePath(QStringLiteral("chosen-output")), name.toUtf8());
}

QString WaylandDesktop::readableDiagnostics() const {
  QString text;
  if (!isRunning()) text += u"Not running: " + whyNot() + u'\n';
  for (const auto& program : m_programs) {
    const QString state = program->process.state() == QProcess::Running
                              ? QStringLiteral("running")
                              : QStringLiteral("ended, exit code %1").arg(program->process.exitCode());
    text += QStringLiteral("--- %1 (%2), the end of %3:\n").arg(program->name, state, program->log);
    QFile log(program->log);
    if (log.open(QIODevice::ReadOnly)) {
      log.seek(qMax<qint64>(0, log.size() - kLogTailBytes));
      text += QString::fromUtf8(log.read(kLogTailBytes));
    }
    if (!text.endsWith(u'\n')) text += u'\n';
  }
  return text;
}

bool WaylandDesktop::fail(const QString& why) {
  if (m_error.isEmpty()) m_error = why;
  return false;
}

bool WaylandDesktop::showPattern(QProcess& client, const QStringList& arguments) const {
  endWithTheTest(client);
  client.setProcessEnvironment(environment());
  client.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  client.start(QStringLiteral(WAYLAND_PATTERN_CLIENT), arguments);
  const QDeadlineTimer deadline(10000);
  QByteArray said;
  while (!said.contains("ready") && client.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())))) {
    said += client.readAllStandardOutput();
  }
  return said.contains("ready");
}

}  // namespace vantrel::test
