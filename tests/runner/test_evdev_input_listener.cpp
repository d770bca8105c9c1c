// Input device nodes read into counts, over a folder of FIFOs standing for the devices: the nodes that are read and
// those that are not, events arriving in pieces, and devices that go away or come while the listener is stopped.
#include "evdev/evdev_input_listener.h"
#include "input_counter.h"
#include "input_counts_text.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <linux/input.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <memory>
#include <vector>

namespace vantrel::test {

namespace {

constexpr int kDeadlineMs = 5000;
const QString kNoDevice = QStringLiteral("no input device is readable by this user");

InputCounter::Counts countsOf(std::int64_t keys, std::int64_t clicks, std::int64_t scrolls, std::int64_t moves) {
  return {keys, clicks, scrolls, moves};
}

QByteArray eventBytes(std::uint16_t type, std::uint16_t code, std::int32_t value, std::uint32_t timeMs = 0) {
  input_event event{};
  event.input_event_sec = timeMs / 1000;
  event.input_event_usec = (timeMs % 1000) * 1000;
  event.type = type;
  event.code = code;
  event.value = value;
  return QByteArray(reinterpret_cast<const char*>(&event), sizeof event);
}

QByteArray motionBurst(std::uint16_t type, std::uint16_t code, std::uint32_t fromMs) {
  QByteArray burst;
  for (std::uint32_t step = 0; step < 6; ++step) {
    burst +=
        eventBytes(type, code, int(step), fromMs + step * 8) + eventBytes(EV_SYN, SYN_REPORT, 0, fromMs + step * 8);
  }
  return burst;
}

bool makeFifo(const QString& path, mode_t mode = 0600) {
  // mkfifo's mode passes through the umask; the test's own must not decide which FIFO is unreadable.
  return mkfifo(QFile::encodeName(path).constData(), mode) == 0 &&
         chmod(QFile::encodeName(path).constData(), mode) == 0;
}

// A FIFO's writing end; opening one without blocking fails while nobody reads the FIFO.
class FifoWriter {
 public:
  explicit FifoWriter(const QString& path)
      : m_fd(::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) {}
  ~FifoWriter() { close(); }
  FifoWriter(const FifoWriter&) = delete;
  FifoWriter& operator=(const FifoWriter&) = delete;

  bool isOpen() const { return m_fd >= 0; }
  // False unless all of it went; a FIFO has room for far more than a test writes.
  bool write(const QByteArray& bytes) {
    return m_fd >= 0 && ::write(m_fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
  }
  void close() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
  }

 private:
  int m_fd;
};

bool isRead(const QString& fifo) {
  return FifoWriter(fifo).isOpen();
}

// How many of this process's descriptors are open on the node at `path`.
int timesOpen(const QString& path) {
  int open = 0;
  const QDir descriptors(QStringLiteral("/proc/self/fd"));
  for (const QString& descriptor : descriptors.entryList(QDir::System | QDir::NoDotAndDotDot)) {
    if (QFile::symLinkTarget(descriptors.filePath(descriptor)) == path) ++open;
  }
  return open;
}

struct Write {
  int device;
  QByteArray bytes;
};

// Lays out the listener's folder, given it and a folder beside it.
using Layout = std::function<bool(const QString& folder, const QString& outside)>;

enum class RunsAs { anyone, root, notRoot };

}  // namespace

}  // namespace vantrel::test

Q_DECLARE_METATYPE(std::vector<vantrel::test::Write>)
Q_DECLARE_METATYPE(vantrel::test::Layout)
Q_DECLARE_METATYPE(vantrel::test::RunsAs)
Q_DECLARE_METATYPE(vantrel::InputCounter::Counts)

namespace vantrel::test {

class TestEvdevInputListener : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    // A FIFO the listener has closed must fail a write, not end the test.
    std::signal(SIGPIPE, SIG_IGN);
  }

  void init() {
    m_root = std::make_unique<QTemporaryDir>();
    QVERIFY(m_root->isValid());
    m_folder = m_root->filePath(QStringLiteral("input"));
    m_outside = m_root->filePath(QStringLiteral("outside"));
    QVERIFY(QDir().mkdir(m_folder) && QDir().mkdir(m_outside));
    m_counter = {};
    m_total = {};
  }
  void cleanup() { m_listener.reset(); }

  void countsWhatTheDevicesReport_data() {
    QTest::addColumn<std::vector<Write>>("writes");
    QTest::addColumn<InputCounter::Counts>("expected");
    QTest::newRow("a press, the kernel's repeats of the held key and its release")
        << std::vector<Write>{{0, eventBytes(EV_MSC, MSC_SCAN, 4) + eventBytes(EV_KEY, KEY_A, 1) +
                                      eventBytes(EV_SYN, SYN_REPORT, 0)},
                              {0, eventBytes(EV_KEY, KEY_A, 2) + eventBytes(EV_KEY, KEY_A, 2)},
                              {0, eventBytes(EV_KEY, KEY_A, 0)}}
        << countsOf(3, 0, 0, 0);
    QTest::newRow("buttons of two devices, and a touchpad's touch that is no click")
        << std::vector<Write>{{0, eventBytes(EV_KEY, BTN_LEFT, 1) + eventBytes(EV_KEY, BTN_LEFT, 0)},
                              {1, eventBytes(EV_KEY, BTN_TOUCH, 1) + eventBytes(EV_KEY, BTN_TOOL_FINGER, 1) +
                                      eventBytes(EV_ABS, ABS_MT_TRACKING_ID, 3)},
                              {1, eventBytes(EV_KEY, BTN_RIGHT, 1)}}
        << countsOf(0, 2, 0, 0);
    QTest::newRow("wheel notches with their high-resolution twins")
        << std::vector<Write>{{0, eventBytes(EV_REL, REL_WHEEL, -1) + eventBytes(EV_REL, REL_WHEEL_HI_RES, -120) +
                                      eventBytes(EV_SYN, SYN_REPORT, 0)},
                              {0, eventBytes(EV_REL, REL_HWHEEL, 1) + eventBytes(EV_REL, REL_HWHEEL_HI_RES, 120)}}
        << countsOf(0, 0, 2, 0);
    // Bursts far apart, so that the count is the same whichever device is read first.
    QTest::newRow("motion bursts, one movement each")
        << std::vector<Write>{{0, motionBurst(EV_REL, REL_X, 10000) + motionBurst(EV_REL, REL_Y, 10500)},
                              {1, motionBurst(EV_ABS, ABS_MT_POSITION_X, 30000)}}
        << countsOf(0, 0, 0, 3);
    QTest::newRow("a chunk's worth and more of one device")
        << std::vector<Write>{{0, QByteArray(eventBytes(EV_KEY, KEY_B, 2).repeated(EvdevDevice::chunkEvents + 44))},
                              {1, eventBytes(EV_KEY, KEY_C, 1)}}
        << countsOf(EvdevDevice::chunkEvents + 45, 0, 0, 0);
  }
  void countsWhatTheDevicesReport() {
    QFETCH(std::vector<Write>, writes);
    QFETCH(InputCounter::Counts, expected);
    std::vector<std::unique_ptr<FifoWriter>> devices = startWithDevices();
    QCOMPARE(devices.size(), std::size_t(2));
    for (const Write& write : writes) QVERIFY(devices[write.device]->write(write.bytes));
    QTRY_COMPARE_WITH_TIMEOUT(counted(), expected, kDeadlineMs);
  }

  // Device nodes hand out whole events; a FIFO may cut one anywhere.
  void anEventCutInTwoCountsOnce_data() {
    QTest::addColumn<int>("cut");
    QTest::newRow("after its first byte") << 1;
    QTest::newRow("inside its time") << 9;
    QTest::newRow("between its code and value") << int(sizeof(input_event) - 4);
    QTest::newRow("before its last byte") << int(sizeof(input_event) - 1);
  }
  void anEventCutInTwoCountsOnce() {
    QFETCH(int, cut);
    std::vector<std::unique_ptr<FifoWriter>> devices = startWithDevices();
    const QByteArray click = eventBytes(EV_KEY, BTN_LEFT, 1);
    // One write: the key press is read with the click's first part.
    QVERIFY(devices[0]->write(eventBytes(EV_KEY, KEY_A, 1) + click.left(cut)));
    QTRY_COMPARE_WITH_TIMEOUT(counted(), countsOf(1, 0, 0, 0), kDeadlineMs);
    QVERIFY(devices[0]->write(click.mid(cut) + eventBytes(EV_REL, REL_WHEEL, 1)));
    QTRY_COMPARE_WITH_TIMEOUT(counted(), countsOf(1, 1, 1, 0), kDeadlineMs);
  }

  // Only the folder's own event nodes that this user may read: not a FIFO of another name, not a symbolic link to
  // one elsewhere, not a regular file, not a FIFO closed to this user.
  void readsOnlyTheFolderOwnReadableEventNodes() {
    QVERIFY(makeFifo(m_folder + QStringLiteral("/event0")));
    QVERIFY(makeFifo(m_folder + QStringLiteral("/mouse0")));
    QVERIFY(makeFifo(m_outside + QStringLiteral("/event1")));
    QVERIFY(QFile::link(m_outside + QStringLiteral("/event1"), m_folder + QStringLiteral("/event1")));
    QFile file(m_folder + QStringLiteral("/event3"));
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(eventBytes(EV_KEY, KEY_A, 1)) > 0);
    file.close();
    const bool root = geteuid() == 0;
    if (!root) QVERIFY(makeFifo(m_folder + QStringLiteral("/event2"), 0));

    QString whyNot;
    const auto listener = EvdevInputListener::openFolder(m_counter, m_folder, &whyNot);
    QVERIFY2(listener, qPrintable(whyNot));
    listener->start();

    FifoWriter device(m_folder + QStringLiteral("/event0"));
    QVERIFY(device.isOpen());
    QVERIFY(!isRead(m_folder + QStringLiteral("/mouse0")));
    QVERIFY(!isRead(m_outside + QStringLiteral("/event1")));
    if (!root) {
      QVERIFY(chmod(QFile::encodeName(m_folder + QStringLiteral("/event2")).constData(), 0600) == 0);
      QVERIFY(!isRead(m_folder + QStringLiteral("/event2")));
    }
    // The file's key press would be read at once, with this one or before.
    QVERIFY(device.write(eventBytes(EV_KEY, KEY_B, 1)));
    QTRY_COMPARE_WITH_TIMEOUT(counted(), countsOf(1, 0, 0, 0), kDeadlineMs);
  }

  void aDeviceThatGoesAwayIsDroppedAndTheOthersGoOn() {
    std::vector<std::unique_ptr<FifoWriter>> devices = startWithDevices();
    QVERIFY(devices[1]->write(eventBytes(EV_KEY, KEY_A, 1)));
    QTRY_COMPARE_WITH_TIMEOUT(counted(), countsOf(1, 0, 0, 0), kDeadlineMs);

    devices[1]->close();
    QTRY_VERIFY_WITH_TIMEOUT(!isRead(m_folder + QStringLiteral("/event1")), kDeadlineMs);
    QVERIFY(devices[0]->write(eventBytes(EV_KEY, BTN_LEFT, 1)));
    QTRY_COMPARE_WITH_TIMEOUT(counted(), countsOf(1, 1, 0, 0), kDeadlineMs);
  }

  // Stopping closes every device; each start opens the devices there are then, one plugged in since among them, and
  // the listener reads none before it starts.
  void eachStartOpensTheDevicesThereAreThen() {
    QVERIFY(makeFifo(m_folder + QStringLiteral("/event0")));
    QString whyNot;
    const auto listener = EvdevInputListener::openFolder(m_counter, m_folder, &whyNot);
    QVERIFY2(listener, qPrintable(whyNot));
    QVERIFY(!isRead(m_folder + QStringLiteral("/event0")));
    QVERIFY(makeFifo(m_folder + QStringLiteral("/event1")));

    listener->start();
    {
      FifoWriter plugged(m_folder + QStringLiteral("/event1"));
      QVERIFY(plugged.write(eventBytes(EV_KEY, KEY_A, 1)));
      QTRY_COMPARE_WITH_TIMEOUT(counted(), countsOf(1, 0, 0, 0), kDeadlineMs);
      listener->stop();
      QVERIFY(!plugged.write(eventBytes(EV_KEY, KEY_A, 1)));
    }
    QVERIFY(!isRead(m_folder + QStringLiteral("/event0")));
    QVERIFY(!isRead(m_folder + QStringLiteral("/event1")));

    QVERIFY(QFile::remove(m_folder + QStringLiteral("/event0")));
    // Started twice over, as a listener may be: each device is still open once, or a device node, which gives each
    // reader its own copy of every event, would count each twice.
    listener->start();
    listener->start();
    QCOMPARE(timesOpen(m_folder + QStringLiteral("/event1")), 1);
    FifoWriter again(m_folder + QStringLiteral("/event1"));
    QVERIFY(again.write(eventBytes(EV_REL, REL_WHEEL, 1)));
    QTRY_COMPARE_WITH_TIMEOUT(counted(), countsOf(1, 0, 1, 0), kDeadlineMs);
  }

  void noReadableDeviceIsNoListener_data() {
    QTest::addColumn<Layout>("layout");
    QTest::addColumn<RunsAs>("runsAs");
    QTest::newRow("an empty folder") << Layout([](const QString&, const QString&) { return true; }) << RunsAs::anyone;
    QTest::newRow("no folder") << Layout([](const QString& folder, const QString&) {
      return QDir(folder).removeRecursively();
    }) << RunsAs::anyone;
    QTest::newRow("nodes of other names, a link out, a file and a folder")
        << Layout([](const QString& folder, const QString& outside) {
             QFile file(folder + QStringLiteral("/event1"));
             return makeFifo(folder + QStringLiteral("/mouse0")) && makeFifo(outside + QStringLiteral("/event0")) &&
                    QFile::link(outside + QStringLiteral("/event0"), folder + QStringLiteral("/event0")) &&
                    file.open(QIODevice::WriteOnly) && QDir(folder).mkdir(QStringLiteral("event2"));
           })
        << RunsAs::anyone;
    QTest::newRow("a node this user may not read")
        << Layout([](const QString& folder, const QString&) { return makeFifo(folder + QStringLiteral("/event0"), 0); })
        << RunsAs::notRoot;
    // The null device answers no question about what it reports: no FIFO, and no input device.
    QTest::newRow("a character device that is no input device") << Layout([](const QString& folder, const QString&) {
      return mknod(QFile::encodeName(folder + QStringLiteral("/event0")).constData(), S_IFCHR | 0600, makedev(1, 3)) ==
             0;
    }) << RunsAs::root;
  }
  void noReadableDeviceIsNoListener() {
    QFETCH(Layout, layout);
    QFETCH(RunsAs, runsAs);
    const bool root = geteuid() == 0;
    if (runsAs == RunsAs::root && !root) QSKIP("only root makes device nodes");
    if (runsAs == RunsAs::notRoot && root) QSKIP("root reads every node");
    QVERIFY(layout(m_folder, m_outside));
    QString whyNot;
    QVERIFY(!EvdevInputListener::openFolder(m_counter, m_folder, &whyNot));
    QCOMPARE(whyNot, kNoDevice);
  }

 private:
  // A listener over event0 and event1, started, and a writer at each.
  std::vector<std::unique_ptr<FifoWriter>> startWithDevices() {
    std::vector<std::unique_ptr<FifoWriter>> devices;
    for (const QString& name : {QStringLiteral("event0"), QStringLiteral("event1")}) {
      if (!makeFifo(m_folder + '/' + name)) return {};
    }
    m_listener = EvdevInputListener::openFolder(m_counter, m_folder, nullptr);
    if (!m_listener) return {};
    m_listener->start();
    for (const QString& name : {QStringLiteral("event0"), QStringLiteral("event1")}) {
      devices.push_back(std::make_unique<FifoWriter>(m_folder + '/' + name));
      if (!devices.back()->isOpen()) return {};
    }
    return devices;
  }

  // What has been counted since the test began.
  InputCounter::Counts counted() {
    const InputCounter::Counts taken = m_counter.takeCounts();
    m_total.keyboardStrokes += taken.keyboardStrokes;
    m_total.mouseClicks += taken.mouseClicks;
    m_total.mouseScrolls += taken.mouseScrolls;
    m_total.mouseMovements += taken.mouseMovements;
    return m_total;
  }

  std::unique_ptr<QTemporaryDir> m_root;
  QString m_folder;
  QString m_outside;
  InputCounter m_counter;
  InputCounter::Counts m_total;
  std::unique_ptr<EvdevInputListener> m_listener;
};

}  // namespace vantrel::test

QTEST_GUILESS_MAIN(vantrel::test::TestEvdevInputListener)
#include "test_evdev_input_listener.moc"
