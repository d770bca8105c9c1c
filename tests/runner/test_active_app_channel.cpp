// "getActiveApp" against a real X server (Xvfb of its own). Xvfb runs no window manager, so the test says which
// window is active itself, the way one would: _NET_ACTIVE_WINDOW on the root window. The window belongs to a
// small program of ours, copied under the file names a case needs.
#include "active_app_channel.h"
#include "channels/messenger.h"
#include "channels/method_channel.h"
#include "channels/native_channels.h"
#include "log_capture.h"
#include "x_session.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>

using namespace vantrel;
using namespace vantrel::channels;
using test::LogCapture;
using test::XSession;

namespace vantrel::channels {
inline char* toString(const MethodResponse& response) {
  return qstrdup(response.describe().c_str());
}
}  // namespace vantrel::channels

namespace {

enum class Window { None, Zero, Gone, WrongType, WithoutPid, PidOfNoProcess };

// A process id no process has: within what a pid can be, far above any kernel's pid_max.
constexpr quint32 kUnusedPid = 2147483646;

}  // namespace

Q_DECLARE_METATYPE(Window)

class TestActiveAppChannel : public QObject {
  Q_OBJECT

  std::unique_ptr<XSession> m_x;
  QTemporaryDir m_root;
  std::unique_ptr<Messenger> m_messenger;
  std::unique_ptr<ActiveAppChannel> m_channel;
  std::unique_ptr<MethodChannel> m_app;
  std::unique_ptr<QProcess> m_window;

  QString applications() const { return m_root.filePath(QStringLiteral("data/applications")); }

  // Our window program under `fileName`, started with `arguments`; its window id, or 0.
  quint32 showWindow(const QString& fileName, const QStringList& arguments = {}) {
    closeWindow();
    const QString path = m_root.filePath(QStringLiteral("bin/") + fileName);
    if (!QFile::exists(path) && !QFile::copy(QStringLiteral(ACTIVE_WINDOW_PROGRAM), path)) return 0;
    m_window = std::make_unique<QProcess>();
    m_window->start(path, arguments);
    if (!m_window->waitForReadyRead(10000)) return 0;
    return m_window->readLine().trimmed().toUInt();
  }

  void closeWindow() {
    if (!m_window) return;
    m_window->closeWriteChannel();
    if (!m_window->waitForFinished(5000)) m_window->kill();
    m_window.reset();
  }

  bool activate(quint32 window) { return m_x->setRootProperty("_NET_ACTIVE_WINDOW", "WINDOW", {window}); }

  MethodResponse getActiveApp(const QString& method = QStringLiteral("getActiveApp")) {
    std::optional<MethodResponse> answer;
    m_app->invokeMethod(method.toStdString(), {}, [&](MethodResponse response) { answer = std::move(response); });
    // Answered before the call returns: the app's side waits on nothing.
    return answer.value_or(MethodResponse::failure({"test", "no answer before the call returned", {}}));
  }

  void writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), content.size());
  }

 private slots:
  void initTestCase() {
    QVERIFY(m_root.isValid());
    QVERIFY(QDir(m_root.path()).mkpath(QStringLiteral("bin")));
    m_x = std::make_unique<XSession>();
    QVERIFY2(m_x->isRunning(), qPrintable(m_x->errorString()));
    qputenv("DISPLAY", m_x->display().toLatin1());
    // Only the entries a case writes; none of this machine's.
    qputenv("XDG_DATA_HOME", m_root.filePath(QStringLiteral("data")).toLocal8Bit());
    qputenv("XDG_DATA_DIRS", m_root.filePath(QStringLiteral("none")).toLocal8Bit());
  }

  void init() {
    QDir(applications()).removeRecursively();
    QVERIFY(QDir().mkpath(applications()));
    QVERIFY(m_x->deleteRootProperty("_NET_ACTIVE_WINDOW"));
    m_messenger = std::make_unique<Messenger>();
    m_channel = std::make_unique<ActiveAppChannel>(*m_messenger, DesktopSession::current());
    m_app = std::make_unique<MethodChannel>(*m_messenger, NativeChannels::system);
  }

  void cleanup() {
    closeWindow();
    m_app.reset();
    m_channel.reset();
    m_messenger.reset();
  }

  void namesTheApplicationOfTheActiveWindow_data() {
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("entry");  // %EXEC% stands for the program's path; empty for none
    QTest::addColumn<bool>("brokenEntries");
    QTest::addColumn<QVariant>("expected");  // a string, or null
    const QByteArray runsIt = "[Desktop Entry]\nType=Application\nName=Some Display Name\nExec=%EXEC% --flag %U\n";
    QTest::newRow("by its desktop entry") << "build.runner.bin" << runsIt << false << QVariant("Some Display Name");
    QTest::newRow("without an entry, by its file name up to the last dot")
        << "build.runner.bin" << QByteArray() << false << QVariant("build.runner");
    QTest::newRow("an entry for another program")
        << "build.runner.bin" << QByteArray("[Desktop Entry]\nType=Application\nName=Other\nExec=/bin/true\n") << false
        << QVariant("build.runner");
    QTest::newRow("a file name without a dot") << "runner" << QByteArray() << false << QVariant("runner");
    QTest::newRow("a file name that is all extension") << ".runner" << QByteArray() << false << QVariant();
    QTest::newRow("broken entries beside the good one")
        << "build.runner.bin" << runsIt << true << QVariant("Some Display Name");
    QTest::newRow("broken entries only") << "build.runner.bin" << QByteArray() << true << QVariant("build.runner");
  }
  void namesTheApplicationOfTheActiveWindow() {
    QFETCH(QString, fileName);
    QFETCH(QByteArray, entry);
    QFETCH(bool, brokenEntries);
    QFETCH(QVariant, expected);
    const QString program = m_root.filePath(QStringLiteral("bin/") + fileName);
    if (!entry.isEmpty()) {
      writeFile(applications() + QStringLiteral("/some.desktop"),
                QByteArray(entry).replace("%EXEC%", program.toUtf8()));
    }
    if (brokenEntries) {
      // Each would name the program if it were read; none may be.
      const QByteArray naming = "[Desktop Entry]\nType=Application\nName=Broken\nExec=" + program.toUtf8() + "\n";
      QVERIFY(QFile::link(applications() + QStringLiteral("/a-loop.desktop"),
                          applications() + QStringLiteral("/a-loop.desktop")));
      writeFile(applications() + QStringLiteral("/a-huge.desktop"), naming + QByteArray(128 * 1024, '#'));
      QByteArray garbage(4096, '\0');
      for (int i = 0; i < garbage.size(); ++i) garbage[i] = char((i * 7919) % 256);
      writeFile(applications() + QStringLiteral("/a-garbage.desktop"), garbage + naming.left(40) + garbage);
    }
    const quint32 window = showWindow(fileName);
    QVERIFY(window != 0);
    QVERIFY(activate(window));
    const MethodResponse expectedResponse =
        expected.isNull() ? MethodResponse::success() : MethodResponse::success(expected.toString().toStdString());
    QCOMPARE(getActiveApp(), expectedResponse);
  }

  void nullWhenNoApplicationCanBeNamed_data() {
    QTest::addColumn<Window>("window");
    QTest::newRow("no active window") << Window::None;
    QTest::newRow("the active window is None") << Window::Zero;
    QTest::newRow("the active window is gone") << Window::Gone;
    QTest::newRow("_NET_ACTIVE_WINDOW of the wrong type") << Window::WrongType;
    QTest::newRow("a window without _NET_WM_PID") << Window::WithoutPid;
    QTest::newRow("_NET_WM_PID of no process") << Window::PidOfNoProcess;
  }
  void nullWhenNoApplicationCanBeNamed() {
    QFETCH(Window, window);
    switch (window) {
      case Window::None:
        break;
      case Window::Zero:
        QVERIFY(activate(0));
        break;
      case Window::Gone: {
        const quint32 id = showWindow(QStringLiteral("build.runner.bin"));
        QVERIFY(id != 0);
        closeWindow();
        QVERIFY(activate(id));
        break;
      }
      case Window::WrongType: {
        const quint32 id = showWindow(QStringLiteral("build.runner.bin"));
        QVERIFY(id != 0);
        QVERIFY(m_x->setRootProperty("_NET_ACTIVE_WINDOW", "CARDINAL", {id}));
        break;
      }
      case Window::WithoutPid:
        QVERIFY(activate(showWindow(QStringLiteral("build.runner.bin"), {QStringLiteral("--no-pid")})));
        break;
      case Window::PidOfNoProcess:
        QVERIFY(activate(
            showWindow(QStringLiteral("build.runner.bin"), {QStringLiteral("--pid"), QString::number(kUnusedPid)})));
        break;
    }
    QCOMPARE(getActiveApp(), MethodResponse::success());
    // Still serving afterwards (an X error must not have ended anything).
    const quint32 id = showWindow(QStringLiteral("build.runner.bin"));
    QVERIFY(activate(id));
    QCOMPARE(getActiveApp(), MethodResponse::success("build.runner"));
  }

  void otherMethodsAreNotImplemented() {
    QCOMPARE(getActiveApp(QStringLiteral("getActiveWindow")), MethodResponse::notImplemented());
  }

  void withoutADisplayEveryCallAnswersNull() {
    cleanup();
    const QByteArray display = qgetenv("DISPLAY");
    qunsetenv("DISPLAY");
    LogCapture log;
    m_messenger = std::make_unique<Messenger>();
    m_channel = std::make_unique<ActiveAppChannel>(*m_messenger, DesktopSession::current());
    m_app = std::make_unique<MethodChannel>(*m_messenger, NativeChannels::system);
    qputenv("DISPLAY", display);
    QCOMPARE(getActiveApp(), MethodResponse::success());
    QCOMPARE(getActiveApp(), MethodResponse::success());
    QCOMPARE(log.records().size(), size_t(1));
    QCOMPARE(log.records().front().tag, QStringLiteral("ActiveAppChannel"));
    QCOMPARE(log.records().front().message,
             QStringLiteral("Apps in use can't be named in this session: this session has no X11 display"));
  }
};

QTEST_GUILESS_MAIN(TestActiveAppChannel)
#include "test_active_app_channel.moc"
