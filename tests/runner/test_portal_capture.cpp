#include "ends_with_the_test.h"
#include "portal/portal_screen_cast.h"
#include "portal/portal_screenshot.h"
#include "portal/video_frame_image.h"
#include "session_bus_daemon.h"
#include "wayland_desktop.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QtConcurrent>

#include <memory>

namespace vantrel::test {

namespace {

// Room for the portal's D-Bus calls, PipeWire's negotiation and the frame on a loaded machine.
constexpr int kCaptureMs = 30000;

struct Sample {
  QPoint at;
  QRgb rgb;
};

// Where a capture of a four-quadrant pattern client of `size` shows each colour.
QList<Sample> quadrants(QSize size) {
  const int w = size.width();
  const int h = size.height();
  return {{{w / 4, h / 4}, 0xff0000},
          {{3 * w / 4, h / 4}, 0x00ff00},
          {{w / 4, 3 * h / 4}, 0x0000ff},
          {{3 * w / 4, 3 * h / 4}, 0xffffff}};
}

QString mismatch(const QImage& image, const QList<Sample>& samples) {
  if (image.isNull()) return QStringLiteral("no image");
  for (const Sample& sample : samples) {
    const QRgb seen = image.pixel(sample.at) & 0xffffff;
    if (seen != sample.rgb) {
      return QStringLiteral("at (%1,%2) %3 instead of %4")
          .arg(sample.at.x())
          .arg(sample.at.y())
          .arg(seen, 6, 16, QChar(u'0'))
          .arg(sample.rgb, 6, 16, QChar(u'0'));
    }
  }
  return {};
}

QImage firstShot(const MonitorCapture::Result& result) {
  return result.files.isEmpty() ? QImage() : QImage(result.files.constFirst());
}

// Runs `work` on a worker, as the app runs captures, the test's event loop turning meanwhile (a fake portal may be
// serving on it). The longest stall of a 1 ms timer meanwhile goes to `stallMs` when given.
template <typename Work>
auto offTheLoop(Work work, qint64* stallMs = nullptr) {
  auto running = QtConcurrent::run(std::move(work));
  QElapsedTimer sinceTick;
  qint64 longest = 0;
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout, [&] { longest = qMax(longest, sinceTick.restart()); });
  sinceTick.start();
  ticker.start(1);
  const QDeadlineTimer deadline(kCaptureMs);
  while (!running.isFinished() && !deadline.hasExpired()) QTest::qWait(1);
  if (stallMs) *stallMs = qMax(longest, sinceTick.elapsed());
  // A worker past the deadline is waited for: what it uses lives on this stack.
  return running.takeResult();
}

MonitorCapture::Result capture(MonitorCapture& backend, const QString& base, qint64* stallMs = nullptr) {
  return offTheLoop([&backend, base] { return backend.toFiles(base); }, stallMs);
}

// The desktop portal's Screenshot interface as a portal answers it: a Request handle at once, then its Response
// with the file the portal wrote.
class FakeScreenshotPortal : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Screenshot")
  Q_PROPERTY(uint version READ version)

 public:
  explicit FakeScreenshotPortal(QDBusConnection connection) : m_connection(std::move(connection)) {}

  uint version() const { return 2; }
  int calls = 0;
  quint32 response = 0;
  QString uri;

 public slots:
  QDBusObjectPath Screenshot(const QString& /*parentWindow*/, const QVariantMap& options, const QDBusMessage& message) {
    ++calls;
    const QString request = QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2")
                                .arg(message.service().mid(1).replace(u'.', u'_'),
                                     options.value(QStringLiteral("handle_token")).toString());
    QTimer::singleShot(0, this, [this, request] {
      QDBusMessage answer =
          QDBusMessage::createSignal(request, QStringLiteral("org.freedesktop.portal.Request"), "Response");
      QVariantMap results;
      if (response == 0) results.insert(QStringLiteral("uri"), uri);
      answer << response << results;
      m_connection.send(answer);
    });
    return QDBusObjectPath(request);
  }

 private:
  QDBusConnection m_connection;
};

// A session bus of the test's own with the fake portal on it, and this process's session bus from now on.
class FakePortalBus {
 public:
  FakePortalBus() : m_connectionName(QStringLiteral("fake-portal-%1").arg(s_buses++)) {
    m_address = startSessionBusDaemon(m_daemon, m_folder.path(), u"unix:path=" + m_folder.filePath("bus"));
    if (m_address.isEmpty()) return;
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8());
    QDBusConnection connection = QDBusConnection::connectToBus(m_address, m_connectionName);
    portal = std::make_unique<FakeScreenshotPortal>(connection);
    m_serving = connection.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), portal.get(),
                                          QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties) &&
                connection.registerService(QStringLiteral("org.freedesktop.portal.Desktop"));
  }
  ~FakePortalBus() {
    QDBusConnection::disconnectFromBus(m_connectionName);
    endProgram(m_daemon);
  }

  bool isServing() const { return m_serving; }
  QString folder() const { return m_folder.path(); }

  std::unique_ptr<FakeScreenshotPortal> portal;

 private:
  static inline int s_buses = 0;
  QString m_connectionName;
  QTemporaryDir m_folder;
  QProcess m_daemon;
  QString m_address;
  bool m_serving = false;
};

}  // namespace

}  // namespace vantrel::test

Q_DECLARE_METATYPE(vantrel::VideoFrame::Order)

namespace vantrel::test {

class TestPortalCapture : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void videoFrame_data();
  void videoFrame();
  void noPortal_data();
  void noPortal();
  void screenshotPortal_data();
  void screenshotPortal();
  void screenCastHoldsTheChosenOutput();
  void restoredSessionSkipsTheChooser();
  void declinedChooserRefusesForTheRun();

 private:
  // The desktop of the screen-cast tests, started by the first. Its portal sends a frame only once the screen has
  // changed since it last copied it (xdg-desktop-portal-wlr): a test that expects a new session's frame changes
  // the screen first.
  WaylandDesktop& desktop();

  std::unique_ptr<WaylandDesktop> m_desktop;
  QTemporaryDir m_shots;
};

void TestPortalCapture::init() {
  if (m_desktop) m_desktop->applyToThisProcess();
}

WaylandDesktop& TestPortalCapture::desktop() {
  if (!m_desktop) m_desktop = std::make_unique<WaylandDesktop>();
  m_desktop->applyToThisProcess();
  return *m_desktop;
}

void TestPortalCapture::videoFrame_data() {
  QTest::addColumn<VideoFrame::Order>("order");
  QTest::addColumn<QSize>("size");
  QTest::addColumn<int>("stride");
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<QRect>("crop");
  // Row by row; none for a null image.
  QTest::addColumn<QSize>("expectedSize");
  QTest::addColumn<QList<QRgb>>("expected");

  const QByteArray two("\x10\x20\x30\x00\x40\x50\x60\xff", 8);
  // Two rows of three, each row padded to 16 bytes with bytes that must not show.
  const QByteArray padded(
      "\x01\x02\x03\x00\x04\x05\x06\x00\x07\x08\x09\x00\xee\xee\xee\xee"
      "\x11\x12\x13\x00\x14\x15\x16\x00\x17\x18\x19\x00\xee\xee\xee\xee",
      32);
  using O = VideoFrame::Order;
  QTest::newRow("BGRx") << O::Bgrx << QSize(2, 1) << 8 << two << QRect() << QSize(2, 1)
                        << QList<QRgb>{qRgb(0x30, 0x20, 0x10), qRgb(0x60, 0x50, 0x40)};
  QTest::newRow("RGBx") << O::Rgbx << QSize(2, 1) << 8 << two << QRect() << QSize(2, 1)
                        << QList<QRgb>{qRgb(0x10, 0x20, 0x30), qRgb(0x40, 0x50, 0x60)};
  QTest::newRow("rows padded to the stride")
      << O::Rgbx << QSize(3, 2) << 16 << padded << QRect() << QSize(3, 2)
      << QList<QRgb>{qRgb(1, 2, 3),          qRgb(4, 5, 6),          qRgb(7, 8, 9),
                     qRgb(0x11, 0x12, 0x13), qRgb(0x14, 0x15, 0x16), qRgb(0x17, 0x18, 0x19)};
  QTest::newRow("cropped") << O::Rgbx << QSize(3, 2) << 16 << padded << QRect(1, 1, 2, 1) << QSize(2, 1)
                           << QList<QRgb>{qRgb(0x14, 0x15, 0x16), qRgb(0x17, 0x18, 0x19)};
  QTest::newRow("a crop partly outside") << O::Rgbx << QSize(3, 2) << 16 << padded << QRect(2, 0, 50, 1) << QSize(1, 1)
                                         << QList<QRgb>{qRgb(7, 8, 9)};
  QTest::newRow("a crop wholly outside") << O::Rgbx << QSize(3, 2) << 16 << padded << QRect(3, 0, 5, 5) << QSize()
                                         << QList<QRgb>{};
  // The last row needs only its pixels, not its padding.
  QTest::newRow("the last row without its padding")
      << O::Rgbx << QSize(3, 2) << 16 << padded.left(28) << QRect() << QSize(3, 2)
      << QList<QRgb>{qRgb(1, 2, 3),          qRgb(4, 5, 6),          qRgb(7, 8, 9),
                     qRgb(0x11, 0x12, 0x13), qRgb(0x14, 0x15, 0x16), qRgb(0x17, 0x18, 0x19)};
  QTest::newRow("bytes short of the last row")
      << O::Rgbx << QSize(3, 2) << 16 << padded.left(27) << QRect() << QSize() << QList<QRgb>{};
  QTest::newRow("a stride shorter than a row")
      << O::Bgrx << QSize(2, 1) << 4 << two << QRect() << QSize() << QList<QRgb>{};
  QTest::newRow("no pixels") << O::Bgrx << QSize(0, 1) << 8 << two << QRect() << QSize() << QList<QRgb>{};
  // Checked before a byte is read: the size alone is refused.
  QTest::newRow("past the pixel bound") << O::Bgrx << QSize(10000, 10000) << 40000 << two << QRect() << QSize()
                                        << QList<QRgb>{};
}

void TestPortalCapture::videoFrame() {
  QFETCH(VideoFrame::Order, order);
  QFETCH(QSize, size);
  QFETCH(int, stride);
  QFETCH(QByteArray, bytes);
  QFETCH(QRect, crop);
  QFETCH(QSize, expectedSize);
  QFETCH(QList<QRgb>, expected);

  const QImage image = videoFrameImage(
      {order, size, stride, reinterpret_cast<const unsigned char*>(bytes.constData()), bytes.size(), crop});
  if (!expectedSize.isValid()) {
    QVERIFY(image.isNull());
    return;
  }
  QCOMPARE(image.size(), expectedSize);
  QCOMPARE(image.format(), QImage::Format_RGB32);
  QList<QRgb> seen;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) seen.append(image.pixel(x, y));
  }
  QCOMPARE(seen, expected);
}

void TestPortalCapture::noPortal_data() {
  QTest::addColumn<bool>("busRuns");
  QTest::newRow("no session bus") << false;
  QTest::newRow("a bus without a portal") << true;
}

void TestPortalCapture::noPortal() {
  QFETCH(bool, busRuns);
  QTemporaryDir folder;
  QProcess daemon;
  const QString listen = u"unix:path=" + folder.filePath(QStringLiteral("bus"));
  const QString address = busRuns ? startSessionBusDaemon(daemon, folder.path(), listen) : listen;
  QVERIFY(!address.isEmpty());
  qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());

  QString whyNot;
  QVERIFY(!PortalScreenCast::open({}, &whyNot));
  QVERIFY(!whyNot.isEmpty());
  whyNot.clear();
  QVERIFY(!PortalScreenshot::open({}, &whyNot));
  QVERIFY(!whyNot.isEmpty());
  endProgram(daemon);
}

void TestPortalCapture::screenshotPortal_data() {
  QTest::addColumn<QSize>("desktopSize");
  QTest::addColumn<QList<QRect>>("monitors");
  QTest::addColumn<quint32>("response");
  // "file", "link" (a link to the file) or another URI as it is.
  QTest::addColumn<QString>("uri");
  QTest::addColumn<QList<QSize>>("expectedSizes");
  // Whether the capture after this one refuses without asking the portal.
  QTest::addColumn<bool>("refusesFromNowOn");

  // The picture: the left two thirds red, the right third green, as two monitors side by side.
  const QList<QRect> sideBySide{{0, 0, 200, 100}, {200, 0, 100, 100}};
  QTest::newRow("a layout at the image's size")
      << QSize(300, 100) << sideBySide << 0u << "file" << QList<QSize>{{200, 100}, {100, 100}} << false;
  QTest::newRow("a layout scaled to the image")
      << QSize(600, 200) << sideBySide << 0u << "file" << QList<QSize>{{400, 200}, {200, 200}} << false;
  QTest::newRow("a layout left of the origin") << QSize(300, 100) << QList<QRect>{{-200, 0, 200, 100}, {0, 0, 100, 100}}
                                               << 0u << "file" << QList<QSize>{{200, 100}, {100, 100}} << false;
  QTest::newRow("no monitors given") << QSize(300, 100) << QList<QRect>{} << 0u << "file" << QList<QSize>{{300, 100}}
                                     << false;
  QTest::newRow("the user said no") << QSize(300, 100) << sideBySide << 1u << "file" << QList<QSize>{} << true;
  QTest::newRow("the portal could not") << QSize(300, 100) << sideBySide << 2u << "file" << QList<QSize>{} << true;
  QTest::newRow("a link to the image") << QSize(300, 100) << sideBySide << 0u << "link" << QList<QSize>{} << false;
  QTest::newRow("not a file") << QSize(300, 100) << sideBySide << 0u << "https://example.invalid/shot.png"
                              << QList<QSize>{} << false;
}

void TestPortalCapture::screenshotPortal() {
  QFETCH(QSize, desktopSize);
  QFETCH(QList<QRect>, monitors);
  QFETCH(quint32, response);
  QFETCH(QString, uri);
  QFETCH(QList<QSize>, expectedSizes);
  QFETCH(bool, refusesFromNowOn);

  FakePortalBus bus;
  QVERIFY(bus.isServing());
  FakeScreenshotPortal& portal = *bus.portal;
  const QDir folder(bus.folder());
  QImage picture(desktopSize, QImage::Format_RGB32);
  picture.fill(Qt::red);
  const int greenFrom = desktopSize.width() * 2 / 3;
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = greenFrom; x < picture.width(); ++x) picture.setPixel(x, y, qRgb(0, 255, 0));
  }
  const QString file = folder.filePath(QStringLiteral("screenshot.png"));
  QVERIFY(picture.save(file));
  const QString link = folder.filePath(QStringLiteral("link.png"));
  QVERIFY(QFile::link(file, link));
  portal.response = response;
  portal.uri = uri == QLatin1String("file")   ? QUrl::fromLocalFile(file).toString()
               : uri == QLatin1String("link") ? QUrl::fromLocalFile(link).toString()
                                              : uri;

  QString whyNot;
  std::unique_ptr<PortalScreenshot> backend =
      offTheLoop([&monitors, &whyNot] { return PortalScreenshot::open(monitors, &whyNot); });
  QVERIFY2(backend, qPrintable(whyNot));
  const QString base = folder.filePath(QStringLiteral("capture"));
  const MonitorCapture::Result result = capture(*backend, base);
  QCOMPARE(portal.calls, 1);

  QList<QSize> sizes;
  for (int i = 0; i < result.files.size(); ++i) {
    QCOMPARE(result.files[i], folder.filePath(QStringLiteral("capture_mon%1.png").arg(i)));
    const QImage shot(result.files[i]);
    sizes.append(shot.size());
    // Each part's own colour, left and right of the picture's seam.
    const QRgb colour = shot.pixel(shot.width() / 2, shot.height() / 2) & 0xffffff;
    const bool rightOfSeam = expectedSizes.size() == 2 && i == 1;
    QCOMPARE(colour, rightOfSeam ? QRgb(0x00ff00) : QRgb(0xff0000));
  }
  QCOMPARE(sizes, expectedSizes);
  QCOMPARE(result.refusal.isEmpty(), !expectedSizes.isEmpty());
  // The portal's file is read once and removed; what a link points at is not ours to remove.
  QCOMPARE(QFile::exists(file), uri != QLatin1String("file") || response != 0);

  const MonitorCapture::Result next = capture(*backend, base);
  QCOMPARE(portal.calls, refusesFromNowOn ? 1 : 2);
  if (refusesFromNowOn) QCOMPARE(next.refusal, result.refusal);
}

void TestPortalCapture::screenCastHoldsTheChosenOutput() {
  WaylandDesktop& desk = desktop();
  QVERIFY2(desk.isRunning(), qPrintable(desk.whyNot()));
  QVERIFY(desk.chooseOutput(QStringLiteral("HEADLESS-2")));
  QProcess plain;
  QVERIFY2(desk.showPattern(plain, {"--app-id", "plain", "--output", "HEADLESS-2", "--color", "2a6f3c"}),
           qPrintable(desk.readableDiagnostics()));
  const QList<Sample> plainSamples{{{10, 10}, 0x2a6f3c}, {{1013, 757}, 0x2a6f3c}};

  QString whyNot;
  std::unique_ptr<PortalScreenCast> backend = PortalScreenCast::open({}, &whyNot);
  QVERIFY2(backend, qPrintable(whyNot));
  const QString base = m_shots.filePath(QStringLiteral("chosen"));
  qint64 stallMs = 0;
  QElapsedTimer took;
  took.start();
  MonitorCapture::Result result = capture(*backend, base, &stallMs);
  qInfo("First capture, the session's start included: %lld ms, the UI thread's longest stall %lld ms", took.elapsed(),
        stallMs);
  QVERIFY2(result.refusal.isEmpty(), qPrintable(result.refusal + u'\n' + desk.readableDiagnostics()));
  // xdg-desktop-portal-wlr shares the one output its chooser names, whatever "multiple" asks.
  QCOMPARE(result.files.size(), 1);
  QImage shot(result.files.constFirst());
  QCOMPARE(shot.size(), QSize(1024, 768));
  QCOMPARE(mismatch(shot, plainSamples), QString());
  QVERIFY(!backend->restoreToken().isEmpty());

  // Later changes of the screen show in later captures, not the session's first frame again. This portal sends a
  // frame only for damage since it last copied the screen, loses one it copied while the stream was paused, and
  // with sway a fullscreen window's first frame may bring no damage at all: not every change shows.
  int shown = 0;
  QProcess client;
  for (const QRgb colour : {0xc0ffee, 0x123456, 0xfedcba, 0x00aa55}) {
    plain.kill();
    endProgram(client);
    QVERIFY(desk.showPattern(client, {"--app-id", "changing", "--output", "HEADLESS-2", "--color",
                                      QStringLiteral("%1").arg(colour, 6, 16, QChar(u'0'))}));
    const QDeadlineTimer deadline(5000);
    QString seen;
    do {
      took.restart();
      result = capture(*backend, base, &stallMs);
      seen = mismatch(firstShot(result), {{{512, 384}, colour}});
    } while (!seen.isEmpty() && !deadline.hasExpired());
    qInfo("A capture of the changed output: %lld ms, the UI thread's longest stall %lld ms; %s", took.elapsed(),
          stallMs, seen.isEmpty() ? "it shows" : qPrintable(seen));
    if (seen.isEmpty()) ++shown;
  }
  QVERIFY2(shown > 0, qPrintable(desk.readableDiagnostics()));

  for (int i = 0; i < 3; ++i) {
    took.restart();
    result = capture(*backend, base, &stallMs);
    qInfo("A capture of the unchanged output: %lld ms (%s), the UI thread's longest stall %lld ms", took.elapsed(),
          result.files.isEmpty() ? "no frame" : "a frame", stallMs);
  }
  endProgram(client);
  endProgram(plain);
}

void TestPortalCapture::restoredSessionSkipsTheChooser() {
  WaylandDesktop& desk = desktop();
  QVERIFY2(desk.isRunning(), qPrintable(desk.whyNot()));
  QVERIFY(desk.chooseOutput(QStringLiteral("HEADLESS-2")));
  QProcess pattern;
  QVERIFY(desk.showPattern(pattern, {"--app-id", "restored", "--output", "HEADLESS-2"}));
  const QString base = m_shots.filePath(QStringLiteral("restored"));
  // A session that started, whether or not this portal had a frame for it (see desktop()).
  const auto started = [](const MonitorCapture::Result& result) {
    return result.refusal.isEmpty() || result.refusal.contains(QLatin1String("sent no picture"));
  };

  QString token;
  {
    std::unique_ptr<PortalScreenCast> first = PortalScreenCast::open({}, nullptr);
    QVERIFY(first);
    const MonitorCapture::Result result = capture(*first, base);
    QVERIFY2(started(result), qPrintable(result.refusal));
    if (!result.files.isEmpty()) QCOMPARE(mismatch(firstShot(result), quadrants({1024, 768})), QString());
    token = first->restoreToken();
    QVERIFY(!token.isEmpty());
  }
  // Asked now, the chooser would decline: the next session starts only if it is not asked.
  QVERIFY(desk.chooseOutput({}));
  endProgram(pattern);
  QVERIFY(desk.showPattern(pattern, {"--app-id", "restored", "--output", "HEADLESS-2", "--color", "2a6f3c"}));
  std::unique_ptr<PortalScreenCast> second = PortalScreenCast::open(token, nullptr);
  QVERIFY(second);
  QCOMPARE(second->restoreToken(), token);
  const MonitorCapture::Result result = capture(*second, base);
  QVERIFY2(started(result), qPrintable(result.refusal + u'\n' + desk.readableDiagnostics()));
  if (!result.files.isEmpty()) QCOMPARE(mismatch(firstShot(result), {{{512, 384}, 0x2a6f3c}}), QString());
  // The token given now stands for the same choice.
  QVERIFY(!second->restoreToken().isEmpty());
  endProgram(pattern);
}

void TestPortalCapture::declinedChooserRefusesForTheRun() {
  WaylandDesktop& desk = desktop();
  QVERIFY2(desk.isRunning(), qPrintable(desk.whyNot()));
  QVERIFY(desk.chooseOutput({}));
  std::unique_ptr<PortalScreenCast> backend = PortalScreenCast::open({}, nullptr);
  QVERIFY(backend);
  const QString base = m_shots.filePath(QStringLiteral("declined"));
  const MonitorCapture::Result declined = capture(*backend, base);
  QVERIFY(declined.files.isEmpty());
  QVERIFY2(declined.refusal.contains(QLatin1String("not allowed")), qPrintable(declined.refusal));

  // Asked again, the chooser would now share: the refusal comes without asking.
  QVERIFY(desk.chooseOutput(QStringLiteral("HEADLESS-1")));
  QElapsedTimer took;
  took.start();
  const MonitorCapture::Result again = capture(*backend, base);
  qInfo("The refusal after a declined dialog took %lld ms", took.elapsed());
  QVERIFY(again.files.isEmpty());
  QCOMPARE(again.refusal, declined.refusal);
}

}  // namespace vantrel::test

QTEST_MAIN(vantrel::test::TestPortalCapture)
#include "test_portal_capture.moc"
