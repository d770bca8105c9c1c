#include "gnome_desktop.h"

#include "ends_with_the_test.h"
#include "isolated_environment.h"
#include "session_bus_daemon.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>

namespace vantrel::test {
namespace {

// What the whole start may take, and what one call on the bus may.
constexpr int kStartMs = 20000;
constexpr int kCallMs = 5000;
// How often the bus is asked whether mutter is up; waiting that long for mutter to end is the pause between.
constexpr int kPollMs = 50;
// What is read of a log or said of an error: enough to see why, never the whole of a runaway one.
constexpr qint64 kLogTailBytes = 3000;
constexpr qsizetype kErrorChars = 300;
// Left Shift: a key the user really presses, and one that types nothing into whatever has the focus.
constexpr uint kShiftKeysym = 0xffe1;

const QString kIdleMonitor = QStringLiteral("org.gnome.Mutter.IdleMonitor");
const QString kRemoteDesktop = QStringLiteral("org.gnome.Mutter.RemoteDesktop");
const QString kRemoteDesktopSession = QStringLiteral("org.gnome.Mutter.RemoteDesktop.Session");

// A path in a D-Bus address, its bytes outside the address's plain set escaped: a comma or semicolon in the folder
// would otherwise end the path and begin another key or address.
QString addressPath(const QString& path) {
  return QString::fromLatin1(path.toUtf8().toPercentEncoding("/*", "~"));
}

QString logTail(const QString& path) {
  QFile log(path);
  if (!log.open(QIODevice::ReadOnly)) return QStringLiteral("(no log)\n");
  log.seek(qMax<qint64>(0, log.size() - kLogTailBytes));
  QString text = QString::fromUtf8(log.read(kLogTailBytes));
  if (!text.endsWith(u'\n')) text += u'\n';
  return text;
}

QString stateOf(const QProcess& process) {
  return process.state() == QProcess::Running ? QStringLiteral("running")
                                              : QStringLiteral("ended, exit code %1").arg(process.exitCode());
}

// The answer to `question`, or empty with `why` set when the bus or mutter refused it or did not answer in time.
QDBusMessage call(const QString& connectionName, const QDBusMessage& question, QString* why) {
  const QDBusMessage answer = QDBusConnection(connectionName).call(question, QDBus::Block, kCallMs);
  if (answer.type() == QDBusMessage::ReplyMessage) return answer;
  *why = QStringLiteral("%1 was not done: %2 %3")
             .arg(question.member(), answer.errorName().left(kErrorChars), answer.errorMessage().left(kErrorChars));
  return QDBusMessage();
}

}  // namespace

GnomeDesktop::GnomeDesktop()
    : m_connectionName(QStringLiteral("gnome-desktop-%1").arg(reinterpret_cast<quintptr>(this))) {
  endWithTheTest(m_mutter);
  start();
}

GnomeDesktop::~GnomeDesktop() {
  QDBusConnection::disconnectFromBus(m_connectionName);
  endProgram(m_mutter);
  endProgram(m_bus);
}

bool GnomeDesktop::start() {
  if (!m_folder.isValid()) return fail(QStringLiteral("no folder for the desktop: %1").arg(m_folder.errorString()));
  // It makes the home's folders too, the runtime folder private as D-Bus wants it.
  const QProcessEnvironment environment = isolatedEnvironment(m_folder.filePath(QStringLiteral("home")));
  return startBus(environment) && startMutter(environment) && waitForIdleMonitor();
}

bool GnomeDesktop::startBus(const QProcessEnvironment& environment) {
  const QString socket = QDir(environment.value(QStringLiteral("XDG_RUNTIME_DIR"))).filePath(QStringLiteral("bus"));
  m_bus.setProcessEnvironment(environment);
  m_bus.setStandardErrorFile(m_folder.filePath(QStringLiteral("dbus-daemon.log")));
  m_busAddress = startSessionBusDaemon(m_bus, m_folder.path(), u"unix:path=" + addressPath(socket));
  if (m_busAddress.isEmpty())
    return fail(QStringLiteral("dbus-daemon did not start a session bus: %1").arg(m_bus.errorString()));
  if (!QDBusConnection::connectToBus(m_busAddress, m_connectionName).isConnected())
    return fail(QStringLiteral("could not connect to the desktop's bus at %1").arg(m_busAddress));
  return true;
}

bool GnomeDesktop::startMutter(QProcessEnvironment environment) {
  environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_busAddress);
  m_mutter.setProcessEnvironment(environment);
  m_mutter.setProcessChannelMode(QProcess::MergedChannels);
  m_mutter.setStandardOutputFile(m_folder.filePath(QStringLiteral("mutter.log")));
  m_mutter.start(QStringLiteral("mutter"),
                 {QStringLiteral("--headless"), QStringLiteral("--wayland"), QStringLiteral("--no-x11"),
                  QStringLiteral("--virtual-monitor"), QStringLiteral("1280x800")});
  if (!m_mutter.waitForStarted(kCallMs))
    return fail(QStringLiteral("mutter did not start: %1").arg(m_mutter.errorString()));
  return true;
}

bool GnomeDesktop::waitForIdleMonitor() {
  const QDeadlineTimer deadline(kStartMs);
  QDBusMessage question =
      QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                     QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
  question << kIdleMonitor;
  while (true) {
    QString why;
    const QDBusMessage answer = call(m_connectionName, question, &why);
    if (answer.type() != QDBusMessage::ReplyMessage) return fail(why);
    if (answer.arguments().value(0).toBool()) return true;
    // Waiting for its end is the pause between questions: an end shows at once, not at the deadline.
    if (m_mutter.waitForFinished(kPollMs))
      return fail(QStringLiteral("mutter ended at its start (exit code %1)").arg(m_mutter.exitCode()));
    if (deadline.hasExpired())
      return fail(QStringLiteral("mutter did not take %1 on the bus within %2 ms").arg(kIdleMonitor).arg(kStartMs));
  }
}

bool GnomeDesktop::isRunning() const {
  return whyNot().isEmpty();
}

QString GnomeDesktop::whyNot() const {
  if (!m_error.isEmpty()) return m_error;
  if (m_bus.state() != QProcess::Running)
    return QStringLiteral("dbus-daemon has ended (exit code %1)").arg(m_bus.exitCode());
  if (m_mutter.state() != QProcess::Running)
    return QStringLiteral("mutter has ended (exit code %1); see %2")
        .arg(m_mutter.exitCode())
        .arg(m_folder.filePath(QStringLiteral("mutter.log")));
  return QString();
}

bool GnomeDesktop::pressKey() {
  m_inputError.clear();
  if (!isRunning()) return inputFailed(u"the desktop is not running: " + whyNot());
  if (m_session.isEmpty() && !startRemoteDesktop()) return false;
  return notifyKey(true) && notifyKey(false);
}

bool GnomeDesktop::startRemoteDesktop() {
  QString why;
  const QDBusMessage created =
      call(m_connectionName,
           QDBusMessage::createMethodCall(kRemoteDesktop, QStringLiteral("/org/gnome/Mutter/RemoteDesktop"),
                                          kRemoteDesktop, QStringLiteral("CreateSession")),
           &why);
  if (created.type() != QDBusMessage::ReplyMessage) return inputFailed(why);
  if (created.signature() != QLatin1String("o"))
    return inputFailed(
        QStringLiteral("CreateSession answered %1, not a session's path").arg(created.signature().left(kErrorChars)));
  const QString session = created.arguments().value(0).value<QDBusObjectPath>().path();
  if (call(m_connectionName,
           QDBusMessage::createMethodCall(kRemoteDesktop, session, kRemoteDesktopSession, QStringLiteral("Start")),
           &why)
          .type() != QDBusMessage::ReplyMessage)
    return inputFailed(why);
  m_session = session;
  return true;
}

bool GnomeDesktop::notifyKey(bool pressed) {
  QDBusMessage notice = QDBusMessage::createMethodCall(kRemoteDesktop, m_session, kRemoteDesktopSession,
                                                       QStringLiteral("NotifyKeyboardKeysym"));
  notice << kShiftKeysym << pressed;
  QString why;
  return call(m_connectionName, notice, &why).type() == QDBusMessage::ReplyMessage || inputFailed(why);
}

QString GnomeDesktop::readableDiagnostics() const {
  QString text;
  if (!isRunning()) text += u"Not running: " + whyNot() + u'\n';
  if (!m_inputError.isEmpty()) text += u"The last key press failed: " + m_inputError + u'\n';
  text += QStringLiteral("--- dbus-daemon (%1), the end of its log:\n").arg(stateOf(m_bus));
  text += logTail(m_folder.filePath(QStringLiteral("dbus-daemon.log")));
  text += QStringLiteral("--- mutter (%1), the end of its log:\n").arg(stateOf(m_mutter));
  text += logTail(m_folder.filePath(QStringLiteral("mutter.log")));
  return text;
}

bool GnomeDesktop::inputFailed(const QString& why) {
  m_inputError = why;
  return false;
}

bool GnomeDesktop::fail(const QString& why) {
  if (m_error.isEmpty()) m_error = why;
  return false;
}

}  // namespace vantrel::test
