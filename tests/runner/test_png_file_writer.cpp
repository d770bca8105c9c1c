#include "png_encoder.h"
#include "png_file_writer.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <span>
#include <vector>

using namespace vantrel;
using ByteOrder = PngEncoder::ByteOrder;

Q_DECLARE_METATYPE(ByteOrder)

namespace {

// Rows of 32-bit pixels as a screen hands them over: random colours, junk in each pixel's unused byte and in the
// padding past each row, so that a colour read from the wrong byte or a row from the wrong place shows.
struct Screen {
  int width;
  int height;
  int stride;
  std::vector<unsigned char> bytes;

  Screen(int width, int height, int padding, quint32 seed)
      : width(width), height(height), stride(width * 4 + padding), bytes(std::size_t(stride) * height) {
    QRandomGenerator random(seed);
    for (unsigned char& byte : bytes) byte = static_cast<unsigned char>(random.bounded(256u));
    // Rows that repeat in part, as screens do, so the filter's "same as above" runs get exercised too.
    for (int y = 1; y < height; y += 3) std::copy_n(row(y - 1), width * 2, row(y));
  }

  unsigned char* row(int y) { return bytes.data() + std::size_t(y) * stride; }

  // What a decoder must give back, whatever the unused byte held.
  QImage expected(ByteOrder order) const {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
      const unsigned char* source = bytes.data() + std::size_t(y) * stride;
      for (int x = 0; x < width; ++x) {
        const unsigned char* pixel = source + 4 * x;
        image.setPixel(
            x, y, order == ByteOrder::BgrX ? qRgb(pixel[2], pixel[1], pixel[0]) : qRgb(pixel[1], pixel[2], pixel[3]));
      }
    }
    return image;
  }

  PngEncoder::Pixels pixels(ByteOrder order) const { return {width, height, stride, bytes.data(), order}; }
};

QImage decoded(std::span<const unsigned char> file) {
  return QImage::fromData(file.data(), int(file.size()), "png").convertToFormat(QImage::Format_RGB32);
}

}  // namespace

class PngFileWriterTest : public QObject {
  Q_OBJECT

 private slots:
  void decodesToThePixelsEncoded_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("padding");
    QTest::addColumn<ByteOrder>("order");
    QTest::newRow("1x1") << 1 << 1 << 0 << ByteOrder::BgrX;
    QTest::newRow("odd width") << 3 << 5 << 0 << ByteOrder::BgrX;
    QTest::newRow("odd width and height") << 37 << 23 << 0 << ByteOrder::BgrX;
    QTest::newRow("one row") << 33 << 1 << 0 << ByteOrder::BgrX;
    QTest::newRow("one column") << 1 << 29 << 0 << ByteOrder::BgrX;
    QTest::newRow("stride past the row") << 17 << 9 << 12 << ByteOrder::BgrX;
    QTest::newRow("stride past the row, odd") << 5 << 7 << 3 << ByteOrder::BgrX;
    QTest::newRow("wide") << 1921 << 3 << 4 << ByteOrder::BgrX;
    QTest::newRow("big-endian words 1x1") << 1 << 1 << 0 << ByteOrder::XRgb;
    QTest::newRow("big-endian words, odd, padded") << 31 << 11 << 8 << ByteOrder::XRgb;
  }
  void decodesToThePixelsEncoded() {
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, padding);
    QFETCH(ByteOrder, order);
    const Screen screen(width, height, padding, quint32(width * 1000 + height));
    PngEncoder encoder;
    QCOMPARE(decoded(encoder.encode(screen.pixels(order))), screen.expected(order));
  }

  // One encoder keeps its buffers across images: a smaller image after a larger one must not carry any of it, and
  // the larger one after that must come out whole.
  void reusedEncoderEncodesEachImageWhole() {
    PngEncoder encoder;
    for (const Screen& screen : {Screen(64, 48, 0, 1), Screen(7, 3, 4, 2), Screen(65, 49, 0, 3), Screen(1, 1, 0, 4)}) {
      QCOMPARE(decoded(encoder.encode(screen.pixels(ByteOrder::BgrX))), screen.expected(ByteOrder::BgrX));
    }
  }

  void refusesWhatItCannotEncode_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("stride");
    QTest::addColumn<bool>("data");
    QTest::addColumn<int>("level");
    QTest::newRow("stride shorter than a row") << 8 << 2 << 31 << true << PngEncoder::screenshotLevel;
    QTest::newRow("no width") << 0 << 2 << 32 << true << PngEncoder::screenshotLevel;
    QTest::newRow("negative height") << 8 << -1 << 32 << true << PngEncoder::screenshotLevel;
    QTest::newRow("no pixels") << 8 << 2 << 32 << false << PngEncoder::screenshotLevel;
    QTest::newRow("level libdeflate lacks") << 8 << 2 << 32 << true << 13;
    // Past one chunk's 31-bit length; refused before anything is read or allocated.
    QTest::newRow("too large for a PNG") << 65535 << 65535 << 65535 * 4 << true << PngEncoder::screenshotLevel;
  }
  void refusesWhatItCannotEncode() {
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, stride);
    QFETCH(bool, data);
    QFETCH(int, level);
    const unsigned char pixels[64] = {};
    PngEncoder encoder(level);
    QVERIFY(encoder.encode({width, height, stride, data ? pixels : nullptr, ByteOrder::BgrX}).empty());
  }

  // Through the file: the image as the grabber gives it (RGB32 over a wider stride) or another format, which is
  // converted; and whatever is at the path, a file or a symbolic link, is replaced rather than written through.
  void writesTheImageOverWhatIsThere_data() {
    QTest::addColumn<QImage::Format>("format");
    QTest::addColumn<QString>("existing");
    QTest::newRow("new file") << QImage::Format_RGB32 << "";
    QTest::newRow("over a file") << QImage::Format_RGB32 << "file";
    QTest::newRow("over a symbolic link") << QImage::Format_RGB32 << "link";
    QTest::newRow("another format") << QImage::Format_RGB888 << "";
  }
  void writesTheImageOverWhatIsThere() {
    QFETCH(QImage::Format, format);
    QFETCH(QString, existing);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    Screen screen(13, 11, 20, 9);
    const QImage shown(screen.bytes.data(), screen.width, screen.height, screen.stride, QImage::Format_RGB32);
    const QString path = folder.filePath("s.png");
    const QString elsewhere = folder.filePath("elsewhere");
    QVERIFY(QFile(elsewhere).open(QIODevice::WriteOnly));
    if (existing == "file") QVERIFY(QFile(path).open(QIODevice::WriteOnly));
    if (existing == "link") QVERIFY(QFile::link(elsewhere, path));

    PngFileWriter writer;
    QVERIFY(writer.write(shown.convertToFormat(format), path));

    QCOMPARE(QImage(path).convertToFormat(QImage::Format_RGB32), screen.expected(ByteOrder::BgrX));
    QVERIFY(!QFileInfo(path).isSymLink());
    QCOMPARE(QFileInfo(elsewhere).size(), 0);
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
             QStringList({"elsewhere", "s.png"}));
  }

  // Every failure answers false and leaves the folder as it was: no temporary file, no half a PNG.
  void failureLeavesNothingBehind_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("fault");
    QTest::newRow("missing folder") << "missing/s.png"
                                    << "";
    QTest::newRow("folder is a file") << "plain/s.png"
                                      << "";
    QTest::newRow("target is a folder") << "taken"
                                        << "";
    QTest::newRow("disk full") << "s.png"
                               << "file size limit";
    QTest::newRow("unwritable folder") << "locked/s.png"
                                       << "";
    QTest::newRow("NUL in the name") << QStringLiteral("s.png") + QChar(u'\0') + ".txt"
                                     << "";
    QTest::newRow("null image") << "s.png"
                                << "null image";
  }
  void failureLeavesNothingBehind() {
    QFETCH(QString, name);
    QFETCH(QString, fault);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QVERIFY(QFile(folder.filePath("plain")).open(QIODevice::WriteOnly));
    QVERIFY(QDir(folder.path()).mkdir("taken"));
    QVERIFY(QDir(folder.filePath("taken")).mkdir("inside"));  // a non-empty folder: rename cannot replace it
    QVERIFY(QDir(folder.path()).mkdir("locked"));
    QVERIFY(QFile::setPermissions(folder.filePath("locked"), QFile::ReadOwner | QFile::ExeOwner));
    const auto unlock = qScopeGuard([&] {
      QFile::setPermissions(folder.filePath("locked"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    });
    if (name.startsWith("locked") && geteuid() == 0) QSKIP("permissions do not hold root back");
    const QStringList before = QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System);

    const Screen screen(64, 64, 0, 5);  // noise: kilobytes, past the file size limit below
    const QImage image = fault == "null image" ? QImage()
                                               : QImage(screen.bytes.data(), screen.width, screen.height, screen.stride,
                                                        QImage::Format_RGB32);
    PngFileWriter writer;
    bool written = true;
    if (fault == "file size limit") {
      // The kernel refuses writes past the limit, as a full disk does, and signals instead unless told not to.
      rlimit old{};
      QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
      const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
      rlimit small = old;
      small.rlim_cur = 512;
      QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
      written = writer.write(image, folder.filePath(name));
      setrlimit(RLIMIT_FSIZE, &old);
      std::signal(SIGXFSZ, previousHandler);
    } else {
      written = writer.write(image, folder.filePath(name));
    }

    QVERIFY(!written);
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System), before);
    QCOMPARE(QDir(folder.filePath("locked")).entryList(QDir::AllEntries | QDir::Hidden | QDir::System),
             QStringList({".", ".."}));
    QCOMPARE(QDir(folder.filePath("taken")).entryList(QDir::AllEntries | QDir::Hidden | QDir::System),
             QStringList({".", "..", "inside"}));
  }
};

QTEST_GUILESS_MAIN(PngFileWriterTest)
#include "test_png_file_writer.moc"
