#include "x_session.h"

#include "isolated_environment.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QTemporaryFile>
#include <QThread>

#include <X11/Xlib.h>

#include <vector>

namespace vantrel::test {

// No reset when the last client leaves: a program started in that moment would lose its window (tests start the
// program again right after stopping it).
XSession::XSession(QSize screen)
    : m_server(QStringLiteral("Xvfb"), {QStringLiteral("-screen"), QStringLiteral("0"),
                                        QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height())}) {}

QProcessEnvironment XSession::programEnvironment(const QString& home) const {
  QProcessEnvironment environment = isolatedEnvironment(home);
  environment.insert(QStringLiteral("DISPLAY"), display());
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  return environment;
}

QString XSession::waitForWindow(const QString& title, int timeoutMs) {
  const QDeadlineTimer deadline(timeoutMs);
  while (!deadline.hasExpired()) {
    QByteArray ids;
    const bool ok = xdotool(
        {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), u'^' + title + u'$'},
        &ids);
    if (ok && !ids.trimmed().isEmpty()) return QString::fromLatin1(ids.trimmed().split('\n').first());
    QThread::msleep(200);
  }
  return {};
}

QRect XSession::windowGeometry(const QString& window) {
  QByteArray shell;
  if (!xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window}, &shell)) return {};
  QRect geometry;
  for (const QByteArray& line : shell.split('\n')) {
    if (line.startsWith("X=")) geometry.moveLeft(line.mid(2).toInt());
    if (line.startsWith("Y=")) geometry.moveTop(line.mid(2).toInt());
    if (line.startsWith("WIDTH=")) geometry.setWidth(line.mid(6).toInt());
    if (line.startsWith("HEIGHT=")) geometry.setHeight(line.mid(7).toInt());
  }
  return geometry;
}

QStringList XSession::visibleWindowsOfClass(const QString& windowClass) {
  QByteArray ids;
  // xdotool answers 1 when it finds none.
  xdotool(
      {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--class"), u'^' + windowClass + u'$'},
      &ids);
  return QString::fromLatin1(ids.trimmed()).split(u'\n', Qt::SkipEmptyParts);
}

bool XSession::click(const QString& window, int x, int y) {
  return xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window, QString::number(x),
                  QString::number(y), QStringLiteral("click"), QStringLiteral("1")});
}

bool XSession::scrollDown(const QString& window, int x, int y, int turns) {
  return xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window, QString::number(x),
                  QString::number(y), QStringLiteral("click"), QStringLiteral("--repeat"), QString::number(turns),
                  QStringLiteral("--delay"), QStringLiteral("30"), QStringLiteral("5")});
}

QImage XSession::grab(const QString& window) {
  // In the temporary folder: a test run as an ordinary user may not write where ctest runs it.
  QTemporaryFile file(QDir::tempPath() + u"/XXXXXX.png");
  if (!file.open()) return {};
  const bool ok = m_server.run(QStringLiteral("import"), {QStringLiteral("-window"), window, file.fileName()});
  return ok ? QImage(file.fileName()) : QImage();
}

bool XSession::xdotool(const QStringList& arguments, QByteArray* output) {
  return m_server.run(QStringLiteral("xdotool"), arguments, output);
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
  Display* display = XOpenDisplay(m_server.display().toLatin1().constData());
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
  Display* display = XOpenDisplay(m_server.display().toLatin1().constData());
  if (!display) return false;
  XDeleteProperty(display, DefaultRootWindow(display), XInternAtom(display, name.constData(), False));
  XSync(display, False);
  XCloseDisplay(display);
  return true;
}

}  // namespace vantrel::test
