// A capture of one 1920x1080 monitor showing a desktop-like picture (gradient wallpaper, windows of text, a photo
// of noise), on Xvfb: the grab alone (through the socket; in shared memory with a new connection and segment each
// time, and with both kept as the channel keeps them), each PNG encoder setting (size and time), and whole captures
// through the channel with the UI thread's longest stall during each. Goals: capture < 100 ms, stall < 16 ms, the
// file no larger than libpng's at zlib level 1 with the "Up" filter made it. Floors: the grab alone with a connection
// and segment of its own, the longest gap of the same ticker while nothing is captured, QImageWriter's file at its
// default.
#include "channels/messenger.h"
#include "channels/method_channel.h"
#include "channels/native_channels.h"
#include "figure.h"
#include "monitor_grabber.h"
#include "png_encoder.h"
#include "png_file_writer.h"
#include "screen_capture_channel.h"
#include "x_connection.h"
#include "x_scene.h"
#include "x_server_process.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageWriter>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <X11/Xlib.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

using namespace vantrel;

namespace {

constexpr QSize screenSize{1920, 1080};
constexpr int runs = 15;

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// What compresses like a real screen: flat areas, anti-aliased text, a gradient and a photo-like noisy region.
QImage desktop() {
  QImage image(screenSize, QImage::Format_RGB32);
  QPainter painter(&image);
  QLinearGradient wallpaper(0, 0, screenSize.width(), screenSize.height());
  wallpaper.setColorAt(0, QColor(20, 60, 120));
  wallpaper.setColorAt(1, QColor(160, 80, 40));
  painter.fillRect(image.rect(), wallpaper);
  QRandomGenerator random(42);
  for (int w = 0; w < 4; ++w) {
    const QRect window(60 + w * 420, 80 + w * 60, 900, 700);
    painter.fillRect(window.adjusted(6, 6, 6, 6), QColor(0, 0, 0, 60));
    painter.fillRect(window, QColor(250, 250, 250));
    painter.fillRect(QRect(window.topLeft(), QSize(window.width(), 32)), QColor(50, 50, 60));
    painter.setPen(QColor(30, 30, 30));
    for (int line = 0; line < 30; ++line) {
      QString text;
      for (int word = 0; word < 12; ++word) text += QString::number(random.generate(), 36) + u' ';
      painter.drawText(window.x() + 12, window.y() + 56 + line * 21, text);
    }
  }
  // A photo: smooth colour with sensor-like noise.
  const QRect photo(1200, 560, 640, 440);
  for (int y = photo.top(); y <= photo.bottom(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = photo.left(); x <= photo.right(); ++x) {
      const int n = int(random.bounded(24u));
      line[x] = qRgb((x / 4 + n) & 0xff, (y / 3 + n) & 0xff, (128 + n) & 0xff);
    }
  }
  return image;
}

void benchEncoders(const QImage& screen, const QString& folder) {
  struct Setting {
    const char* name;
    std::function<bool(const QString&)> write;
    bool used = false;
  };
  auto qt = [&](std::optional<int> compression) {
    return [&screen, compression](const QString& path) {
      QImageWriter writer(path, "png");
      if (compression) writer.setCompression(*compression);
      return writer.write(screen);
    };
  };
  // A writer per setting, kept across its runs as the channel keeps one across captures.
  std::vector<std::unique_ptr<PngFileWriter>> writers;
  auto libdeflate = [&](int level) {
    PngFileWriter* writer = writers.emplace_back(std::make_unique<PngFileWriter>(level)).get();
    return [&screen, writer](const QString& path) { return writer->write(screen, path); };
  };
  // Qt 6.4 reads its PNG "compression" as 0-100 and gives zlib compression * 9 / 100.
  const Setting settings[] = {
      {"QImageWriter default (zlib 6, adaptive)", qt(std::nullopt)},
      {"QImageWriter compression 20 (zlib 1, adaptive)", qt(20)},
      {"QImageWriter compression 0 (stored)", qt(0)},
      {"libdeflate 1, up", libdeflate(1), PngEncoder::screenshotLevel == 1},
      {"libdeflate 2, up", libdeflate(2), PngEncoder::screenshotLevel == 2},
      {"libdeflate 3, up", libdeflate(3), PngEncoder::screenshotLevel == 3},
      {"libdeflate 4, up", libdeflate(4), PngEncoder::screenshotLevel == 4},
      {"libdeflate 6, up", libdeflate(6), PngEncoder::screenshotLevel == 6},
      // What keeping the writer across files saves: fresh buffers cost a page fault per 4 KiB.
      {"libdeflate 2, up, a new writer each file",
       [&screen](const QString& path) { return PngFileWriter(2).write(screen, path); }},
  };
  std::printf("\n%-48s %9s %10s\n", "PNG encoder, 1920x1080 to a file", "size KiB", "median ms");
  const QString path = folder + "/encoded.png";
  double usedKiB = 0;
  double qtDefaultKiB = 0;
  for (const Setting& setting : settings) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
      QElapsedTimer clock;
      clock.start();
      if (!setting.write(path)) std::printf("%s failed\n", setting.name);
      times.push_back(clock.nsecsElapsed() / 1e6);
    }
    const double kib = QFileInfo(path).size() / 1024.0;
    if (setting.used) usedKiB = kib;
    if (&setting == &settings[0]) qtDefaultKiB = kib;
    std::printf("%-48s %9.0f %10.1f%s\n", setting.name, kib, median(times), setting.used ? "   <- used" : "");
  }
  // libpng, zlib level 1, "Up": the encoder before libdeflate, measured on this picture (887,949 bytes).
  constexpr double libpngKiB = 867.2;
  bench::report({"PNG file of the 1920×1080 desktop",
                 "KiB",
                 {usedKiB},
                 bench::Floor{"QImageWriter default", {qtDefaultKiB}},
                 libpngKiB});
}

// Grabs of the whole monitor, `kept` as the channel does (one connection and grabber for all, so one shared
// segment) or as it did before (a new connection, and so a new segment, for each).
std::vector<double> benchGrab(const char* name, bool kept) {
  std::vector<double> times;
  std::unique_ptr<XConnection> connection;
  std::unique_ptr<MonitorGrabber> grabber;
  for (int i = 0; i < runs; ++i) {
    QElapsedTimer clock;
    clock.start();
    if (!kept || !connection) {
      grabber.reset();
      connection = XConnection::open(nullptr);
      grabber = std::make_unique<MonitorGrabber>(*connection);
    }
    const QList<QRect> monitors = grabber->monitors();
    const QImage image = monitors.size() == 1 ? grabber->grab(monitors.front()) : QImage();
    times.push_back(clock.nsecsElapsed() / 1e6);
    if (image.size() != screenSize) std::printf("grab failed\n");
  }
  std::printf("grab of 1920x1080 (list monitors, grab) %-40s median %5.1f ms\n", name, median(times));
  return times;
}

// The UI thread's longest gap between the ticks of a 1 ms timer while `work` runs, and how long it ran.
struct Stall {
  double longestGapMs;
  double tookMs;
};

Stall longestGapDuring(const std::function<void(bool& done)>& work) {
  QElapsedTimer clock;
  qint64 lastTick = 0;
  qint64 longest = 0;
  QTimer ticker;
  ticker.setTimerType(Qt::PreciseTimer);
  ticker.setInterval(1);
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    longest = std::max(longest, clock.nsecsElapsed() - lastTick);
    lastTick = clock.nsecsElapsed();
  });
  bool done = false;
  ticker.start();
  clock.start();
  work(done);
  QElapsedTimer deadline;
  deadline.start();
  while (!done && deadline.elapsed() < 30000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  const qint64 took = clock.nsecsElapsed();
  longest = std::max(longest, took - lastTick);
  return {longest / 1e6, took / 1e6};
}

// Whole captures through the channel, one after another, each beside a stretch of the same length with nothing
// captured: the timer's own jitter on this machine.
void benchChannel(const QString& folder, std::vector<double> grabMs) {
  channels::Messenger messenger;
  ScreenCaptureChannel channel(messenger, DesktopSession::current());
  channels::MethodChannel caller(messenger, channels::NativeChannels::screenshot);
  bench::Figure capture{
      "capture + PNG, one 1920×1080 monitor", "ms", {}, bench::Floor{"grab alone, a connection each", grabMs}, 100};
  bench::Figure stall{"longest UI-thread stall during a capture", "ms", {}, bench::Floor{"no capture"}, 16};
  for (int i = 0; i < runs; ++i) {
    const Stall during = longestGapDuring([&](bool& answered) {
      caller.invokeMethod("capture", channels::ChannelValue::Map{{"path", QString(folder + "/s.png").toStdString()}},
                          [&answered](const channels::MethodResponse& response) {
                            answered = true;
                            if (!response.isSuccess() || response.value().asList()->size() != 1) {
                              std::printf("capture failed: %s\n", response.describe().c_str());
                            }
                          });
    });
    const Stall idle = longestGapDuring(
        [took = during.tookMs](bool& done) { QTimer::singleShot(int(took), [&done] { done = true; }); });
    capture.runs.push_back(during.tookMs);
    stall.runs.push_back(during.longestGapMs);
    stall.floor->runs.push_back(idle.longestGapMs);
  }
  bench::report(capture);
  bench::report(stall);
}

}  // namespace

int main(int argc, char** argv) {
  XInitThreads();
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const QImage screen = desktop();
  QTemporaryDir folder;
  // The socket's way first, on a server without shared memory, for comparison; then the usual server.
  for (const bool shared : {false, true}) {
    QStringList arguments{"-screen", "0", "1920x1080x24"};
    if (!shared) arguments += QStringList{"-extension", "MIT-SHM"};
    test::XServerProcess server("Xvfb", arguments);
    if (!server.isRunning()) {
      std::fprintf(stderr, "%s\n", qPrintable(server.errorString()));
      return 1;
    }
    qputenv("DISPLAY", server.display().toLatin1());
    test::XScene scene(server.display());
    if (!scene.show({0, 0}, screen)) {
      std::fprintf(stderr, "cannot show the picture\n");
      return 1;
    }
    if (!shared) {
      benchGrab("through the socket, a connection each", false);
      continue;
    }
    const std::vector<double> freshMs = benchGrab("in shared memory, a connection each", false);
    const std::vector<double> keptMs = benchGrab("in shared memory, connection kept", true);
    bench::report({"grab of one 1920×1080 monitor, connection and shared memory kept", "ms", keptMs,
                   bench::Floor{"a connection and segment each", freshMs}});
    benchEncoders(screen, folder.path());
    // Beside the grab as a capture made it before the connection was kept: what a capture costs over reading the
    // screen at all. The kept grab, its own figure above, is next to nothing; the encoder is the capture.
    benchChannel(folder.path(), freshMs);
  }
  return 0;
}
