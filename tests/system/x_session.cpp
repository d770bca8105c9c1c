#include "x_session.h"

#include <QDeadlineTimer>
#include <QProcessEnvironment>
#include <QTemporaryFile>
#include <QThread>

#include <X11/Xlib.h>

#include <vector>

namespace vantrel::test {

XSession::XSession() {
  // -displayfd: the server picks a free display and writes its number, so parallel tests never collide.
  // -noreset: without it the server resets when its last client leaves, and a program started in that moment
  // loses its window (tests start the program again right after stopping it).
  m_server.setProcessChannelMode(QProcess::SeparateChannels);
  m_server.start(
      QStringLiteral("Xvfb"),
      {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
       QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-noreset")});
  if (!m_server.waitForStarted(10000)) {
    m_error = QStringLiteral("cannot start Xvfb: ") + m_server.errorString();
    return;
  }
  const QDeadlineTimer deadline(15000);
  while (!m_server.canReadLine() && !deadline.hasExpired() && m_server.state() == QProcess::Running) {
    m_server.waitForReadyRead(250);
  }
  const QString number = QString::fromLatin1(m_server.readLine()).trimmed();
  if (number.isEmpty()) {
    m_error =
        QStringLiteral("Xvfb did not tell its display: ") + QString::fromLocal8Bit(m_server.readAllStandardError());
    return;
  }
  m_display = u':' + number;
}

XSession::~XSession() {
  m_server.terminate();
  if (!m_server.waitForFinished(5000)) m_server.kill();
}

QByteArray XSession::run(const QString& program, const QStringList& arguments, bool* ok) {
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("DISPLAY"), m_display);
  process.setProcessEnvironment(environment);
  process.start(program, arguments);
  const bool finished = process.waitForFinished(15000);
  if (ok) *ok = finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
  return process.readAllStandardOutput();
}

QString XSession::waitForWindow(const QString& title, int timeoutMs) {
  const QDeadlineTimer deadline(timeoutMs);
  while (!deadline.hasExpired()) {
    bool ok = false;
    const QByteArray ids =
        run(QStringLiteral("xdotool"),
            {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), u'^' + title + u'$'},
            &ok);
    if (ok && !ids.trimmed().isEmpty()) return QString::fromLatin1(ids.trimmed().split('\n').first());
    QThread::msleep(200);
  }
  return {};
}

bool XSession::click(const QString& window, int x, int y) {
  bool ok = false;
  run(QStringLiteral("xdotool"),
      {QStringLiteral("mousemove"), QStringLiteral("--window"), window, QString::number(x), QString::number(y),
       QStringLiteral("click"), QStringLiteral("1")},
      &ok);
  return ok;
}

bool XSession::scrollDown(const QString& window, int x, int y, int turns) {
  bool ok = false;
  run(QStringLiteral("xdotool"),
      {QStringLiteral("mousemove"), QStringLiteral("--window"), window, QString::number(x), QString::number(y),
       QStringLiteral("click"), QStringLiteral("--repeat"), QString::number(turns), QStringLiteral("--delay"),
       QStringLiteral("30"), QStringLiteral("5")},
      &ok);
  return ok;
}

QImage XSession::grab(const QString& window) {
  QTemporaryFile file(QStringLiteral("XXXXXX.png"));
  if (!file.open()) return {};
  bool ok = false;
  run(QStringLiteral("import"), {QStringLiteral("-window"), window, file.fileName()}, &ok);
  return ok ? QImage(file.fileName()) : QImage();
}

bool XSession::xdotool(const QStringList& arguments) {
  bool ok = false;
  run(QStringLiteral("xdotool"), arguments, &ok);
  return ok;
}

bool XSession::pressKeys(const QString& key, int times, int delayMs) {
  QStringList arguments{QStringLiteral("key"), QStringLiteral("--delay"), QString::number(delayMs)};
  for (int i = 0; i < times; ++i) arguments << key;
  return xdotool(arguments);
}

bool XSession::holdKey(const QString& key, int ms) {
  return xdotool({QStringLiteral("keydown"), key, QStringLiteral("sleep"), QString::number(ms / 1000.0),
                  QStringLiteral("keyup"), key});
}

bool XSession::clickButton(int button, int times, int delayMs) {
  return xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QString::number(times),
                  QStringLiteral("--delay"), QString::number(delayMs), QString::number(button)});
}

bool XSession::movePointer(int steps, int stepMs) {
  // Relative moves go through XTest like a mouse; xdotool's absolute "mousemove" warps the pointer instead, which
  // is no input at all.
  QStringList arguments;
  for (int i = 0; i < steps; ++i) {
    const QString step = i % 2 ? QStringLiteral("-12") : QStringLiteral("12");
    arguments << QStringLiteral("mousemove_relative") << QStringLiteral("--") << step << step << QStringLiteral("sleep")
              << QString::number(stepMs / 1000.0);
  }
  return xdotool(arguments);
}

bool XSession::setRootProperty(const QByteArray& name, const QByteArray& type, const QList<quint32>& values) {
  Display* display = XOpenDisplay(m_display.toLatin1().constData());
  if (!display) return false;
  std::vector<long> items(values.begin(), values.end());  // Xlib takes 32-bit items as longs
  XChangeProperty(display, DefaultRootWindow(display), XInternAtom(display, name.constData(), False),
                  XInternAtom(display, type.constData(), False), 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(items.data()), int(items.size()));
  XSync(display, False);
  XCloseDisplay(display);
  return true;
}

bool XSession::deleteRootProperty(const QByteArray& name) {
  Display* display = XOpenDisplay(m_display.toLatin1().constData());
  if (!display) return false;
  XDeleteProperty(display, DefaultRootWindow(display), XInternAtom(display, name.constData(), False));
  XSync(display, False);
  XCloseDisplay(display);
  return true;
}

}  // namespace vantrel::test
