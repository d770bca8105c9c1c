#include "channels/messenger.h"
#include "channels/method_channel.h"
#include "channels/native_channels.h"
#include "log_capture.h"
#include "replies.h"
#include "screen_capture_channel.h"
#include "x_scene.h"
#include "x_server_process.h"
#include "xorg_dummy_session.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <X11/Xlib.h>

#include <memory>
#include <optional>

using namespace vantrel;
using channels::ChannelValue;
using channels::Messenger;
using channels::MethodChannel;
using channels::MethodResponse;
using channels::test::Replies;
using test::XorgDummySession;

Q_DECLARE_METATYPE(ChannelValue)
Q_DECLARE_METATYPE(MethodResponse)

namespace {

// Every wait for a capture ends by then, however loaded the machine.
constexpr int captureDeadlineMs = 30000;

using Monitor = XorgDummySession::Monitor;

ChannelValue pathArgument(const QString& path) {
  return ChannelValue::Map{{"path", path.toStdString()}};
}

QStringList stringsOf(const MethodResponse& response) {
  QStringList strings;
  if (const auto* list = response.value().asList()) {
    for (const ChannelValue& item : *list) strings << QString::fromStdString(item.asString() ? *item.asString() : "?");
  }
  return strings;
}

// Content that makes the encoder work and shows any shift by a pixel: noise over a gradient.
QImage noise(QSize size, quint32 seed) {
  QImage image(size, QImage::Format_RGB32);
  QRandomGenerator random(seed);
  for (int y = 0; y < size.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < size.width(); ++x) {
      const int jitter = int(random.bounded(48u));
      line[x] = qRgb((x * 255 / size.width() + jitter) & 0xff, (y * 255 / size.height()) & 0xff, jitter * 4);
    }
  }
  return image;
}

// A capture's file as the pixels it holds, for comparing with what was shown.
QImage pixelsOf(const QString& file) {
  return QImage(file).convertToFormat(QImage::Format_RGB32);
}

}  // namespace

class ScreenCaptureChannelTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    m_session = std::make_unique<XorgDummySession>();
    QVERIFY2(m_session->isRunning(), qPrintable(m_session->errorString()));
    qputenv("DISPLAY", m_session->display().toLatin1());
  }

  void init() {
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
  }

  // The server lists "right" first: files follow RandR's order, not the monitors' places, each at its full size
  // and with its own pixels. The monitor reaching past the screen's edge cannot be grabbed, and "left" takes its
  // number.
  void capturesEveryMonitorInTheServersOrder() {
    const QRect right(1280, 0, 1920, 1080);
    const QRect beyond(3000, 900, 800, 600);
    const QRect left(0, 0, 1280, 1024);
    QVERIFY2(m_session->setMonitors({3200, 1200}, {{"right", right}, {"beyond", beyond}, {"left", left}}),
             qPrintable(m_session->errorString()));

    // The whole screen as it will be shown: a background, a colour per monitor and a marker near each one's far
    // corner, so that a grab from the wrong place or of the wrong size cannot match.
    QImage screen(3200, 1200, QImage::Format_RGB32);
    screen.fill(QColor(40, 40, 40));
    QPainter painter(&screen);
    painter.fillRect(right, QColor(30, 90, 200));
    painter.fillRect(QRect(right.right() - 40, right.bottom() - 20, 30, 12), QColor(250, 200, 0));
    painter.fillRect(left, QColor(20, 160, 60));
    painter.fillRect(QRect(left.right() - 40, left.bottom() - 20, 30, 12), QColor(220, 30, 30));
    painter.end();
    test::XScene scene(m_session->display());
    QVERIFY(scene.show({0, 0}, screen));

    Messenger messenger;
    ScreenCaptureChannel channel(messenger, DesktopSession::current());
    const QString base = m_folder->filePath("s_1700000000.png");
    const MethodResponse response = capture(messenger, pathArgument(base));

    const QStringList expected{m_folder->filePath("s_1700000000_mon0.png"),
                               m_folder->filePath("s_1700000000_mon1.png")};
    QCOMPARE(stringsOf(response), expected);
    QCOMPARE(pixelsOf(expected[0]), screen.copy(right));
    QCOMPARE(pixelsOf(expected[1]), screen.copy(left));
    // Nothing else: no file for the monitor that failed and no temporary file left over.
    QCOMPARE(QDir(m_folder->path()).entryList(QDir::Files | QDir::Hidden),
             QStringList({"s_1700000000_mon0.png", "s_1700000000_mon1.png"}));
  }

  // A monitor whose every pixel is black is what a server that does not see the screen gives (XWayland's root
  // window): no screenshot of it, and the next monitor takes its number. One dark pixel short of black is a picture.
  void aWhollyBlackMonitorIsNoScreenshot() {
    const QRect left(0, 0, 800, 600);
    const QRect right(800, 0, 800, 600);
    QVERIFY2(m_session->setMonitors({1600, 600}, {{"left", left}, {"right", right}}),
             qPrintable(m_session->errorString()));
    QImage screen(1600, 600, QImage::Format_RGB32);
    screen.fill(Qt::black);
    screen.setPixel(1599, 599, qRgb(0, 0, 1));

    QCOMPARE(showAndCapture(screen), QStringList{m_folder->filePath("capture_mon0.png")});
    QCOMPARE(pixelsOf(m_folder->filePath("capture_mon0.png")), screen.copy(right));
  }

  void wholeScreenWhenRandRListsNoMonitor() {
    QVERIFY2(m_session->setMonitors({1000, 800}, {}), qPrintable(m_session->errorString()));
    const QImage screen = noise({1000, 800}, 7);

    QCOMPARE(showAndCapture(screen), QStringList{m_folder->filePath("capture_mon0.png")});
    QCOMPARE(pixelsOf(m_folder->filePath("capture_mon0.png")), screen);
  }

  // A folder the app has not made (or has removed) gets nothing: no file and no new folder.
  void missingFolderWritesNothing() {
    QVERIFY2(m_session->setMonitors({1600, 1200}, {{"one", {0, 0, 800, 600}}, {"two", {800, 0, 800, 600}}}),
             qPrintable(m_session->errorString()));
    Messenger messenger;
    ScreenCaptureChannel channel(messenger, DesktopSession::current());
    const MethodResponse response = capture(messenger, pathArgument(m_folder->filePath("missing/s.png")));

    QCOMPARE(response, MethodResponse::success(ChannelValue::List{}));
    QVERIFY(!QFileInfo::exists(m_folder->filePath("missing")));
  }

  // Calls the channel cannot serve are answered at once, before any work starts, and write nothing.
  void refusesBadCallsAtOnce_data() {
    QTest::addColumn<QString>("method");
    QTest::addColumn<ChannelValue>("arguments");
    QTest::addColumn<MethodResponse>("expected");

    const auto notAMap = MethodResponse::failure({"bad_args", "Expected a { path } map", {}});
    const auto noPath = MethodResponse::failure({"bad_args", "Missing 'path'", {}});
    const ChannelValue validPath = ChannelValue::Map{{"path", "/tmp/s.png"}};
    QTest::newRow("other method") << "grab" << validPath << MethodResponse::notImplemented();
    QTest::newRow("no arguments") << "capture" << ChannelValue() << notAMap;
    QTest::newRow("a list") << "capture" << ChannelValue(ChannelValue::List{"/tmp/s.png"}) << notAMap;
    QTest::newRow("a string") << "capture" << ChannelValue("/tmp/s.png") << notAMap;
    QTest::newRow("map without path") << "capture" << ChannelValue(ChannelValue::Map{{"file", "/tmp/s.png"}}) << noPath;
    QTest::newRow("empty path") << "capture" << ChannelValue(ChannelValue::Map{{"path", ""}}) << noPath;
    QTest::newRow("number path") << "capture" << ChannelValue(ChannelValue::Map{{"path", 42}}) << noPath;
    QTest::newRow("null path") << "capture" << ChannelValue(ChannelValue::Map{{"path", nullptr}}) << noPath;
    QTest::newRow("list path") << "capture" << ChannelValue(ChannelValue::Map{{"path", ChannelValue::List{"/a"}}})
                               << noPath;
  }
  void refusesBadCallsAtOnce() {
    QFETCH(QString, method);
    QFETCH(ChannelValue, arguments);
    QFETCH(MethodResponse, expected);
    Messenger messenger;
    ScreenCaptureChannel channel(messenger, DesktopSession::current());
    MethodChannel caller(messenger, channels::NativeChannels::screenshot);
    Replies replies;
    caller.invokeMethod(method.toStdString(), arguments, replies.handler());
    QCOMPARE(replies.only(), expected);
  }

  // Without X11 the channel says so once in the log, and every capture gets that same reason, even a malformed one
  // (the session, not the call, is what fails). Other methods stay "not implemented".
  void unavailableWithoutX11_data() {
    QTest::addColumn<QByteArray>("display");
    QTest::addColumn<QString>("reason");
    QTest::newRow("no DISPLAY") << QByteArray() << "this session has no X11 display";
    QTest::newRow("no server there") << QByteArray(":4093") << "the X11 display :4093 refused the connection";
  }
  void unavailableWithoutX11() {
    QFETCH(QByteArray, display);
    QFETCH(QString, reason);
    const QByteArray ours = qgetenv("DISPLAY");
    const auto restore = qScopeGuard([&] { qputenv("DISPLAY", ours); });
    if (display.isEmpty()) {
      qunsetenv("DISPLAY");
    } else {
      qputenv("DISPLAY", display);
    }

    test::LogCapture log;
    Messenger messenger;
    ScreenCaptureChannel channel(messenger, DesktopSession::current());
    const QString message = "Screenshots can't be taken in this session: " + reason;
    const auto unavailable =
        MethodResponse::failure({channels::NativeChannels::unavailableCode, message.toStdString(), {}});
    QCOMPARE(capture(messenger, pathArgument(m_folder->filePath("s.png"))), unavailable);
    QCOMPARE(capture(messenger, {}), unavailable);
    MethodChannel caller(messenger, channels::NativeChannels::screenshot);
    Replies other;
    caller.invokeMethod("grab", pathArgument(m_folder->filePath("s.png")), other.handler());
    QCOMPARE(other.only(), MethodResponse::notImplemented());

    QCOMPARE(log.records().size(), size_t(1));
    QCOMPARE(log.records().front().tag, QStringLiteral("ScreenCaptureChannel"));
    QCOMPARE(log.records().front().message, message);
    QVERIFY(QDir(m_folder->path()).isEmpty());
  }

  // Servers unlike the usual one: without shared memory (a remote or sandboxed server is like that for us) the
  // pixels come through the socket, exactly the same; a screen in 16-bit colour is not one we read, so nothing is
  // written rather than something misread.
  void otherServers_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("readable");
    QTest::newRow("no shared memory") << QStringList{"-screen", "0", "640x480x24", "-extension", "MIT-SHM"} << true;
    QTest::newRow("16-bit colour") << QStringList{"-screen", "0", "640x480x16"} << false;
  }
  void otherServers() {
    QFETCH(QStringList, arguments);
    QFETCH(bool, readable);
    test::XServerProcess server("Xvfb", arguments);
    QVERIFY2(server.isRunning(), qPrintable(server.errorString()));
    const QByteArray ours = qgetenv("DISPLAY");
    const auto restore = qScopeGuard([&] { qputenv("DISPLAY", ours); });
    qputenv("DISPLAY", server.display().toLatin1());
    const QImage screen = noise({640, 480}, 5);
    test::XScene scene(server.display());
    if (readable) QVERIFY(scene.show({0, 0}, screen));

    Messenger messenger;
    ScreenCaptureChannel channel(messenger, DesktopSession::current());
    const MethodResponse response = capture(messenger, pathArgument(m_folder->filePath("s.png")));

    if (readable) {
      QCOMPARE(stringsOf(response), QStringList{m_folder->filePath("s_mon0.png")});
      QCOMPARE(pixelsOf(m_folder->filePath("s_mon0.png")), screen);
    } else {
      QCOMPARE(response, MethodResponse::success(ChannelValue::List{}));
      QVERIFY(QDir(m_folder->path()).isEmpty());
    }
  }

  // One channel keeps its X connection and shared memory from one capture to the next: each capture gives the
  // screen of its moment, at its size, also when the monitor changed size in between.
  void capturesInARowThroughTheKeptConnection_data() {
    QTest::addColumn<QSize>("first");
    QTest::addColumn<QSize>("second");
    QTest::newRow("same monitor") << QSize(1280, 1024) << QSize(1280, 1024);
    QTest::newRow("a larger monitor") << QSize(800, 600) << QSize(1920, 1200);
    QTest::newRow("a smaller monitor") << QSize(1920, 1080) << QSize(641, 479);
  }
  void capturesInARowThroughTheKeptConnection() {
    QFETCH(QSize, first);
    QFETCH(QSize, second);
    Messenger messenger;
    ScreenCaptureChannel channel(messenger, DesktopSession::current());
    int number = 0;
    for (const QSize size : {first, second}) {
      QVERIFY2(m_session->setMonitors(size, {{"only", QRect({0, 0}, size)}}), qPrintable(m_session->errorString()));
      const QImage shown = noise(size, quint32(10 + number));
      test::XScene scene(m_session->display());
      QVERIFY(scene.show({0, 0}, shown));
      const QString base = m_folder->filePath(QString("s%1.png").arg(number));
      const QString file = m_folder->filePath(QString("s%1_mon0.png").arg(number));
      QCOMPARE(stringsOf(capture(messenger, pathArgument(base))), QStringList{file});
      QCOMPARE(pixelsOf(file), shown);
      ++number;
    }
  }

  // The X server goes away and another takes its place (a restarted session, XWayland started anew): the process
  // lives on, a capture while no server answers writes nothing, and the next one connects to the new server.
  void capturesAgainAfterTheServerRestarted_data() {
    QTest::addColumn<bool>("captureWhileAway");
    QTest::newRow("capture while away") << true;
    QTest::newRow("back before the next capture") << false;
  }
  void capturesAgainAfterTheServerRestarted() {
    QFETCH(bool, captureWhileAway);
    const QByteArray ours = qgetenv("DISPLAY");
    const auto restore = qScopeGuard([&] { qputenv("DISPLAY", ours); });
    auto server = std::make_unique<test::XServerProcess>("Xvfb", QStringList{"-screen", "0", "640x480x24"});
    QVERIFY2(server->isRunning(), qPrintable(server->errorString()));
    qputenv("DISPLAY", server->display().toLatin1());
    Messenger messenger;
    ScreenCaptureChannel channel(messenger, DesktopSession::current());
    {
      const QImage before = noise({640, 480}, 21);
      test::XScene scene(server->display());
      QVERIFY(scene.show({0, 0}, before));
      QCOMPARE(stringsOf(capture(messenger, pathArgument(m_folder->filePath("before.png")))),
               QStringList{m_folder->filePath("before_mon0.png")});
      QCOMPARE(pixelsOf(m_folder->filePath("before_mon0.png")), before);
    }

    server.reset();
    if (captureWhileAway) {
      QCOMPARE(capture(messenger, pathArgument(m_folder->filePath("away.png"))),
               MethodResponse::success(ChannelValue::List{}));
    }
    server = std::make_unique<test::XServerProcess>("Xvfb", QStringList{"-screen", "0", "800x600x24"});
    QVERIFY2(server->isRunning(), qPrintable(server->errorString()));
    qputenv("DISPLAY", server->display().toLatin1());
    const QImage after = noise({800, 600}, 22);
    test::XScene scene(server->display());
    QVERIFY(scene.show({0, 0}, after));
    QCOMPARE(stringsOf(capture(messenger, pathArgument(m_folder->filePath("after.png")))),
             QStringList{m_folder->filePath("after_mon0.png")});
    QCOMPARE(pixelsOf(m_folder->filePath("after_mon0.png")), after);
    QCOMPARE(QDir(m_folder->path()).entryList(QDir::Files | QDir::Hidden),
             QStringList({"after_mon0.png", "before_mon0.png"}));
  }

  // Two captures of two monitors of noise, the slowest content to encode, asked for at once (the second waits for
  // the first's turn): the UI thread's 16 ms timer keeps firing (bench/capture holds the strict figure), and each
  // capture answers with its own complete files.
  void uiThreadKeepsRunningDuringCaptures() {
    const QRect first(0, 0, 1920, 1080);
    const QRect second(1920, 0, 1280, 1024);
    QVERIFY2(m_session->setMonitors({3200, 1200}, {{"first", first}, {"second", second}}),
             qPrintable(m_session->errorString()));
    test::XScene scene(m_session->display());
    const QImage firstPixels = noise(first.size(), 1);
    const QImage secondPixels = noise(second.size(), 2);
    QVERIFY(scene.show(first.topLeft(), firstPixels));
    QVERIFY(scene.show(second.topLeft(), secondPixels));

    Messenger messenger;
    ScreenCaptureChannel channel(messenger, DesktopSession::current());
    MethodChannel caller(messenger, channels::NativeChannels::screenshot);

    QElapsedTimer clock;
    qint64 lastTick = 0;
    qint64 longestGap = 0;
    int ticks = 0;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(16);
    QObject::connect(&timer, &QTimer::timeout, [&] {
      longestGap = std::max(longestGap, clock.elapsed() - lastTick);
      lastTick = clock.elapsed();
      ++ticks;
    });
    Replies a;
    Replies b;
    timer.start();
    clock.start();
    caller.invokeMethod("capture", pathArgument(m_folder->filePath("a.png")), a.handler());
    caller.invokeMethod("capture", pathArgument(m_folder->filePath("b.png")), b.handler());
    QVERIFY(a.received.empty() && b.received.empty());
    QTRY_VERIFY_WITH_TIMEOUT(a.received.size() == 1 && b.received.size() == 1, captureDeadlineMs);
    const qint64 took = clock.elapsed();
    longestGap = std::max(longestGap, took - lastTick);
    timer.stop();

    qInfo("two captures of two monitors took %lld ms; %d ticks, longest gap %lld ms", took, ticks, longestGap);
    QVERIFY2(longestGap < 100, qPrintable(QString("the UI thread stalled for %1 ms").arg(longestGap)));
    QCOMPARE(stringsOf(a.only()), QStringList({m_folder->filePath("a_mon0.png"), m_folder->filePath("a_mon1.png")}));
    QCOMPARE(stringsOf(b.only()), QStringList({m_folder->filePath("b_mon0.png"), m_folder->filePath("b_mon1.png")}));
    for (const QString name : {"a", "b"}) {
      QCOMPARE(pixelsOf(m_folder->filePath(name + "_mon0.png")), firstPixels);
      QCOMPARE(pixelsOf(m_folder->filePath(name + "_mon1.png")), secondPixels);
    }
  }

  // The program closes its window while a capture runs: the caller hears "no_reply" from the channel's
  // destruction, on the UI thread, and the worker finishing afterwards touches nothing that is gone.
  void destroyedChannelReleasesItsCallsOnTheUiThread() {
    QVERIFY2(m_session->setMonitors({3200, 1200}, {{"first", {0, 0, 1920, 1080}}, {"second", {1920, 0, 1280, 1024}}}),
             qPrintable(m_session->errorString()));
    test::XScene scene(m_session->display());
    QVERIFY(scene.show({0, 0}, noise({3200, 1200}, 3)));

    Messenger messenger;
    auto channel = std::make_unique<ScreenCaptureChannel>(messenger, DesktopSession::current());
    MethodChannel caller(messenger, channels::NativeChannels::screenshot);
    std::optional<MethodResponse> answer;
    QThread* answeredOn = nullptr;
    caller.invokeMethod("capture", pathArgument(m_folder->filePath("s.png")), [&](MethodResponse response) {
      answer = std::move(response);
      answeredOn = QThread::currentThread();
    });
    QVERIFY(!answer);
    channel.reset();

    QVERIFY(answer);
    QCOMPARE(answer->error() ? answer->error()->code : std::string("no error"), std::string("no_reply"));
    QCOMPARE(answeredOn, QThread::currentThread());
    QVERIFY(QThreadPool::globalInstance()->waitForDone(captureDeadlineMs));
    QCoreApplication::processEvents();
  }

  void cleanupTestCase() { m_session.reset(); }

 private:
  // One call through the channel, waited for.
  static MethodResponse capture(Messenger& messenger, const ChannelValue& arguments) {
    MethodChannel caller(messenger, channels::NativeChannels::screenshot);
    Replies replies;
    caller.invokeMethod("capture", arguments, replies.handler());
    [&] { QTRY_VERIFY_WITH_TIMEOUT(!replies.received.empty(), captureDeadlineMs); }();
    return replies.only();
  }

  // Shows `screen` from the top left of the X screen and captures once into "capture": the files written.
  QStringList showAndCapture(const QImage& screen) {
    test::XScene scene(m_session->display());
    if (!scene.show({0, 0}, screen)) return {QStringLiteral("the scene did not show")};
    Messenger messenger;
    ScreenCaptureChannel channel(messenger, DesktopSession::current());
    return stringsOf(capture(messenger, pathArgument(m_folder->filePath("capture"))));
  }

  std::unique_ptr<XorgDummySession> m_session;
  std::unique_ptr<QTemporaryDir> m_folder;
};

int main(int argc, char** argv) {
  // The channel's worker uses Xlib while this thread keeps its own connection for the scene.
  XInitThreads();
  QCoreApplication app(argc, argv);
  ScreenCaptureChannelTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "test_screen_capture_channel.moc"
