#include "ends_with_the_test.h"
#include "wayland/foreign_toplevel_watch.h"
#include "wayland/idle_watch.h"
#include "wayland/screencopy_capture.h"
#include "wayland/wayland_connection.h"
#include "wayland_desktop.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QImage>
#include <QLocalServer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtConcurrent>

#include <functional>
#include <memory>

namespace vantrel::test {

namespace {

// The pictures the two pattern clients show, fullscreen on one output each.
const QString kLeftApp = QStringLiteral("pattern-left");
const QString kRightApp = QStringLiteral("pattern-right");
constexpr QRgb kRightColour = 0x2a6f3c;

// Opens one of the clients at a socket; false, with a reason, when it cannot.
using Opener = std::function<bool(const QString& socket, QString* whyNot)>;

struct Sample {
  QPoint at;
  QRgb rgb;
};

}  // namespace

}  // namespace vantrel::test

Q_DECLARE_METATYPE(vantrel::test::Sample)
Q_DECLARE_METATYPE(vantrel::test::Opener)

namespace vantrel::test {

namespace {}  // namespace

class TestWaylandClients : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void cleanupTestCase();
  void screencopyHoldsEachOutputsPixels_data();
  void screencopyHoldsEachOutputsPixels();
  void overlappingCapturesEachGetEveryOutput();
  void idleWatchTellsInputSinceItWasLastAsked();
  void toplevelWatchFollowsFocus();
  void compositorGoneLeavesNothingToUse();
  void silentCompositorIsGivenUpOn_data();
  void silentCompositorIsGivenUpOn();

 private:
  std::unique_ptr<WaylandDesktop> m_desktop;
  // Declared after the desktop, so that they end first.
  QProcess m_left;
  QProcess m_right;
  QTemporaryDir m_shots;
  std::unique_ptr<WaylandConnection> m_connection;
};

void TestWaylandClients::initTestCase() {
  m_desktop = std::make_unique<WaylandDesktop>(WaylandDesktop::Options{.portals = false});
  QVERIFY2(m_desktop->isRunning(), qPrintable(m_desktop->whyNot()));
  m_desktop->applyToThisProcess();
  QVERIFY2(m_desktop->showPattern(m_left, {"--app-id", kLeftApp, "--output", "HEADLESS-1"}),
           qPrintable(m_desktop->readableDiagnostics()));
  QVERIFY2(m_desktop->showPattern(m_right, {"--app-id", kRightApp, "--output", "HEADLESS-2", "--color",
                                            QString::number(kRightColour, 16)}),
           qPrintable(m_desktop->readableDiagnostics()));
  QVERIFY(m_shots.isValid());
  // An empty name: the display this process's environment names.
  QString whyNot;
  m_connection = WaylandConnection::open(QString(), &whyNot);
  QVERIFY2(m_connection, qPrintable(whyNot));
}

void TestWaylandClients::cleanupTestCase() {
  endProgram(m_left);
  endProgram(m_right);
}

void TestWaylandClients::screencopyHoldsEachOutputsPixels_data() {
  QTest::addColumn<int>("file");
  QTest::addColumn<QSize>("size");
  QTest::addColumn<QList<Sample>>("samples");
  // Each quadrant's far corners and the two pixels that meet at the centre: a picture upside down, shifted or
  // scaled shows at one of them.
  QTest::newRow("HEADLESS-1, quadrants") << 0 << QSize(1280, 800)
                                         << QList<Sample>{{{0, 0}, 0xff0000},     {{639, 399}, 0xff0000},
                                                          {{1279, 0}, 0x00ff00},  {{0, 799}, 0x0000ff},
                                                          {{640, 400}, 0xffffff}, {{1279, 799}, 0xffffff}};
  QTest::newRow("HEADLESS-2, one colour")
      << 1 << QSize(1024, 768) << QList<Sample>{{{0, 0}, kRightColour}, {{1023, 767}, kRightColour}};
}

void TestWaylandClients::screencopyHoldsEachOutputsPixels() {
  QFETCH(int, file);
  QFETCH(QSize, size);
  QFETCH(QList<Sample>, samples);
  QString whyNot;
  const std::unique_ptr<ScreencopyCapture> capture = ScreencopyCapture::open(QString(), &whyNot);
  QVERIFY2(capture, qPrintable(whyNot));

  QElapsedTimer took;
  took.start();
  const MonitorCapture::Result result = capture->toFiles(m_shots.filePath(QStringLiteral("shot.png")));
  qInfo("A capture of both outputs took %lld ms", qlonglong(took.elapsed()));
  QCOMPARE(result.refusal, QString());
  QCOMPARE(result.files, QStringList({m_shots.filePath(QStringLiteral("shot_mon0.png")),
                                      m_shots.filePath(QStringLiteral("shot_mon1.png"))}));

  const QImage image(result.files.at(file));
  QCOMPARE(image.size(), size);
  for (const Sample& sample : samples) {
    QVERIFY2((image.pixel(sample.at) & 0xffffff) == sample.rgb,
             qPrintable(QStringLiteral("at %1,%2: %3, not %4")
                            .arg(sample.at.x())
                            .arg(sample.at.y())
                            .arg(image.pixel(sample.at) & 0xffffff, 6, 16, QChar('0'))
                            .arg(sample.rgb, 6, 16, QChar('0'))));
  }
}

void TestWaylandClients::overlappingCapturesEachGetEveryOutput() {
  QString whyNot;
  const std::unique_ptr<ScreencopyCapture> capture = ScreencopyCapture::open(QString(), &whyNot);
  QVERIFY2(capture, qPrintable(whyNot));
  // Each worker its own base, as the app's overlapping captures have.
  QList<QFuture<MonitorCapture::Result>> captures;
  for (int worker = 0; worker < 4; ++worker) {
    const QString base = m_shots.filePath(QStringLiteral("overlap%1.png").arg(worker));
    captures.append(QtConcurrent::run([&capture, base] { return capture->toFiles(base); }));
  }
  for (QFuture<MonitorCapture::Result>& done : captures) {
    const QStringList files = done.result().files;
    QCOMPARE(files.size(), 2);
    QCOMPARE(QImage(files.at(0)).size(), QSize(1280, 800));
    QCOMPARE(QImage(files.at(1)).size(), QSize(1024, 768));
  }
}

void TestWaylandClients::idleWatchTellsInputSinceItWasLastAsked() {
  QString whyNot;
  // The observer idles later than the watch under test: once it has, so has the other.
  const std::unique_ptr<IdleWatch> watch = IdleWatch::open(*m_connection, 200, &whyNot);
  QVERIFY2(watch, qPrintable(whyNot));
  const std::unique_ptr<IdleWatch> observer = IdleWatch::open(*m_connection, 400, &whyNot);
  QVERIFY2(observer, qPrintable(whyNot));

  QTRY_VERIFY(!observer->takeWasActive());
  QVERIFY(!watch->takeWasActive());

  QVERIFY(m_desktop->typeText(QStringLiteral("x")));
  QTRY_VERIFY(observer->takeWasActive());
  QTRY_VERIFY(!observer->takeWasActive());
  // Idle again by now, but active in between.
  QVERIFY(watch->takeWasActive());
  QVERIFY(!watch->takeWasActive());
}

void TestWaylandClients::toplevelWatchFollowsFocus() {
  QString whyNot;
  const std::unique_ptr<ForeignToplevelWatch> watch = ForeignToplevelWatch::open(*m_connection, &whyNot);
  QVERIFY2(watch, qPrintable(whyNot));
  struct Step {
    QStringList swaymsg;
    std::optional<QString> focused;
  };
  // Back from a workspace without windows last, so that what the focus left is shown again.
  const QList<Step> steps{
      {{QStringLiteral("[app_id=%1]").arg(kLeftApp), QStringLiteral("focus")}, kLeftApp},
      {{QStringLiteral("[app_id=%1]").arg(kRightApp), QStringLiteral("focus")}, kRightApp},
      {{QStringLiteral("workspace"), QStringLiteral("empty")}, std::nullopt},
      {{QStringLiteral("[app_id=%1]").arg(kLeftApp), QStringLiteral("focus")}, kLeftApp},
  };
  for (const Step& step : steps) {
    QVERIFY2(m_desktop->swaymsg(step.swaymsg), qPrintable(step.swaymsg.join(' ')));
    QTRY_COMPARE(watch->activeAppId(), step.focused);
  }
}

void TestWaylandClients::compositorGoneLeavesNothingToUse() {
  auto desktop = std::make_unique<WaylandDesktop>(WaylandDesktop::Options{.portals = false});
  QVERIFY2(desktop->isRunning(), qPrintable(desktop->whyNot()));
  // Not in this process's runtime folder, which is the other desktop's.
  const QString socket = desktop->runtimeFolder() + QLatin1Char('/') + desktop->waylandDisplay();
  QString whyNot;
  const std::unique_ptr<WaylandConnection> connection = WaylandConnection::open(socket, &whyNot);
  QVERIFY2(connection, qPrintable(whyNot));
  const std::unique_ptr<IdleWatch> idle = IdleWatch::open(*connection, 60000, &whyNot);
  QVERIFY2(idle, qPrintable(whyNot));
  const std::unique_ptr<ForeignToplevelWatch> toplevels = ForeignToplevelWatch::open(*connection, &whyNot);
  QVERIFY2(toplevels, qPrintable(whyNot));
  const std::unique_ptr<ScreencopyCapture> capture = ScreencopyCapture::open(socket, &whyNot);
  QVERIFY2(capture, qPrintable(whyNot));
  QCOMPARE(capture->toFiles(m_shots.filePath(QStringLiteral("before.png"))).files.size(), 2);
  QVERIFY(idle->takeWasActive());
  QSignalSpy lost(connection.get(), &WaylandConnection::lost);

  desktop.reset();
  QTRY_COMPARE(lost.size(), 1);
  QVERIFY(connection->isLost());
  QVERIFY(!idle->takeWasActive());
  QCOMPARE(toplevels->activeAppId(), std::nullopt);
  QCOMPARE(capture->toFiles(m_shots.filePath(QStringLiteral("after.png"))).files, QStringList());

  whyNot.clear();
  QVERIFY(!WaylandConnection::open(socket, &whyNot));
  QVERIFY(!whyNot.isEmpty());
  whyNot.clear();
  QVERIFY(!ScreencopyCapture::open(socket, &whyNot));
  QVERIFY(!whyNot.isEmpty());
}

void TestWaylandClients::silentCompositorIsGivenUpOn_data() {
  QTest::addColumn<Opener>("open");
  QTest::newRow("connection") << std::function(
      [](const QString& socket, QString* whyNot) { return WaylandConnection::open(socket, whyNot) != nullptr; });
  QTest::newRow("screencopy") << std::function(
      [](const QString& socket, QString* whyNot) { return ScreencopyCapture::open(socket, whyNot) != nullptr; });
}

void TestWaylandClients::silentCompositorIsGivenUpOn() {
  QFETCH(Opener, open);
  // A socket where connecting works and nothing ever answers, like a compositor that hangs.
  QTemporaryDir folder;
  QLocalServer silent;
  QVERIFY(silent.listen(folder.filePath(QStringLiteral("wayland-silent"))));
  QString whyNot;
  QVERIFY(!open(silent.fullServerName(), &whyNot));
  QVERIFY(!whyNot.isEmpty());
}

}  // namespace vantrel::test

QTEST_GUILESS_MAIN(vantrel::test::TestWaylandClients)
#include "test_wayland_clients.moc"
