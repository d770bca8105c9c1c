#include "await_task.h"
#include "fake_native_side.h"
#include "fixed_app_paths.h"
#include "fixed_device_info.h"
#include "log_capture.h"
#include "shell/storage_service.h"
#include "tracking/device_timezone.h"
#include "tracking/input_monitor_service.h"
#include "tracking/recording_limits.h"
#include "tracking/screenshot_service.h"
#include "virtual_time.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <ctime>

#include <limits>

using namespace std::chrono_literals;
using namespace vantrel;
using namespace vantrel::test;

namespace {

void writeFile(const QString& path) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write("x");
}

}  // namespace

// The services under the tracker's sampling, each against a scripted native side on virtual time.
class TestSamplingServices : public QObject {
  Q_OBJECT

 private slots:
  void activityPercentCountsInputsNotTime_data() {
    QTest::addColumn<qint64>("keys");
    QTest::addColumn<qint64>("moves");
    QTest::addColumn<qint64>("percent");
    QTest::newRow("none") << 0LL << 0LL << 0LL;
    QTest::newRow("1 rounds down") << 1LL << 0LL << 0LL;
    QTest::newRow("2 rounds down") << 0LL << 2LL << 0LL;
    QTest::newRow("3 is half a percent, away from zero") << 3LL << 0LL << 1LL;
    QTest::newRow("9") << 4LL << 5LL << 2LL;
    QTest::newRow("300") << 300LL << 0LL << 50LL;
    QTest::newRow("597") << 0LL << 597LL << 100LL;
    QTest::newRow("5000") << 5000LL << 0LL << 100LL;
    QTest::newRow("past the integers") << std::numeric_limits<qint64>::max() << std::numeric_limits<qint64>::max()
                                       << 100LL;
    QTest::newRow("negative counts") << -50LL << 0LL << 0LL;
  }
  void activityPercentCountsInputsNotTime() {
    QFETCH(qint64, keys);
    QFETCH(qint64, moves);
    QFETCH(qint64, percent);
    ActivityWindow window;
    window.keyboardStrokes = keys;
    window.mouseMovements = moves;
    QCOMPARE(InputMonitorService::activityPercent(window), percent);
  }

  void theMonitorAddsWhatArrivesWhileItListens() {
    VirtualTime time;
    channels::Messenger messenger;
    FakeNativeSide native(messenger);
    InputMonitorService monitor(messenger, time);
    native.sendCounts({.keyboardStrokes = 9});  // before listening: nobody hears it
    monitor.startMonitoring();
    QVERIFY(native.isListening());
    const QDateTime started = time.now();
    native.sendCounts({.keyboardStrokes = 3, .mouseClicks = 1, .mouseScrolls = 0, .mouseMovements = 2});
    channels::ChannelValue::Map partial{{"keyboardStrokes", channels::ChannelValue(2.9)},
                                        {"mouseClicks", channels::ChannelValue()},
                                        {"mouseScrolls", channels::ChannelValue("5")}};
    native.sendEvent(channels::ChannelValue(std::move(partial)));
    native.sendEvent(channels::ChannelValue(channels::ChannelValue::List{channels::ChannelValue(4)}));
    time.advance(90s);

    const ActivityWindow first = monitor.closeWindow(QStringLiteral("Editor"));
    QCOMPARE(first.windowStart, started);
    QCOMPARE(first.windowEnd, time.now());
    QCOMPARE(first.keyboardStrokes, 5);  // 3 + 2.9 truncated
    QCOMPARE(first.mouseClicks, 1);
    QCOMPARE(first.mouseScrolls, 0);
    QCOMPARE(first.mouseMovements, 2);
    QCOMPARE(first.activityPercent, 1);
    QCOMPARE(first.activeApp, QStringLiteral("Editor"));

    time.advance(30s);
    const ActivityWindow second = monitor.closeWindow(std::nullopt);
    QCOMPARE(second.windowStart, first.windowEnd);
    QCOMPARE(second.keyboardStrokes, 0);

    native.sendCounts({.mouseClicks = 4});
    monitor.stopMonitoring();
    QVERIFY(!native.isListening());
    monitor.startMonitoring();
    QCOMPARE(native.listenCount(), 2);
    QCOMPARE(monitor.closeWindow(std::nullopt).mouseClicks, 0);  // a pause drops the unfinished window
    monitor.startMonitoring();
    QCOMPARE(native.listenCount(), 2);  // already listening
  }

  // A desktop that tells only when the user was active: the window's share of active seconds, and no counts.
  void activeTimeIsTheActivityWhereNothingIsCounted_data() {
    QTest::addColumn<QList<qint64>>("activeSeconds");
    QTest::addColumn<qint64>("keys");
    QTest::addColumn<qint64>("percent");
    QTest::newRow("a quarter of the window") << QList<qint64>(150, 1) << 0LL << 25LL;
    QTest::newRow("every second") << QList<qint64>(600, 1) << 0LL << 100LL;
    QTest::newRow("more seconds than the window has") << QList<qint64>{900, 900} << 0LL << 100LL;
    QTest::newRow("negative seconds are none") << QList<qint64>{-300, 60} << 0LL << 10LL;
    QTest::newRow("counts, where there are any, decide") << QList<qint64>{300} << 300LL << 50LL;
    QTest::newRow("never active") << QList<qint64>{} << 0LL << 0LL;
  }
  void activeTimeIsTheActivityWhereNothingIsCounted() {
    QFETCH(QList<qint64>, activeSeconds);
    QFETCH(qint64, keys);
    VirtualTime time;
    channels::Messenger messenger;
    FakeNativeSide native(messenger);
    InputMonitorService monitor(messenger, time);
    monitor.startMonitoring();
    for (qint64 seconds : activeSeconds) {
      native.sendEvent(
          channels::ChannelValue(channels::ChannelValue::Map{{"activeSeconds", channels::ChannelValue(seconds)}}));
    }
    if (keys) native.sendCounts({.keyboardStrokes = keys});
    time.advance(600s);

    const ActivityWindow window = monitor.closeWindow(std::nullopt);
    QTEST(window.activityPercent, "percent");
    QCOMPARE(window.keyboardStrokes, keys);
    QCOMPARE(window.mouseClicks + window.mouseScrolls + window.mouseMovements, 0);
    // The next window starts from nothing.
    time.advance(600s);
    QCOMPARE(monitor.closeWindow(std::nullopt).activityPercent, 0);
  }

  // What the native side tells of this desktop's limits, read as hostile input: only known kinds with a notice count.
  void theLimitsAreReadFromTheNativeSide_data() {
    using Value = channels::ChannelValue;
    using Map = channels::ChannelValue::Map;
    using List = channels::ChannelValue::List;
    QTest::addColumn<std::optional<Value>>("answer");
    QTest::addColumn<QStringList>("read");  // "<what index> <off> <notice>"
    const Value activity(
        Map{{"what", Value("activity")}, {"off", Value(false)}, {"notice", Value(" Active time only ")}});
    const Value apps(Map{{"what", Value("activeApp")}, {"off", Value(true)}, {"notice", Value("GNOME hides it")}});
    QTest::newRow("a platform without the question") << std::optional<Value>() << QStringList();
    QTest::newRow("nothing withheld") << std::optional(Value(List{})) << QStringList();
    QTest::newRow("given in another order, kept in one")
        << std::optional(Value(List{apps, activity})) << QStringList{"1 0 Active time only", "2 1 GNOME hides it"};
    QTest::newRow("not a list") << std::optional(Value(Map{{"what", Value("activity")}})) << QStringList();
    QTest::newRow("unknown kinds, missing or empty notices, off of another type")
        << std::optional(
               Value(List{Value(Map{{"what", Value("microphone")}, {"off", Value(true)}, {"notice", Value("x")}}),
                          Value(Map{{"what", Value("screenshots")}, {"off", Value(true)}}),
                          Value(Map{{"what", Value("screenshots")}, {"off", Value(true)}, {"notice", Value("  ")}}),
                          Value(Map{{"what", Value("screenshots")}, {"off", Value("yes")}, {"notice", Value("x")}}),
                          Value("screenshots"), activity}))
        << QStringList{"1 0 Active time only"};
    QTest::newRow("a notice is cut to a notice's length")
        << std::optional(Value(List{Value(
               Map{{"what", Value("screenshots")}, {"off", Value(true)}, {"notice", Value(std::string(5000, 'n'))}})}))
        << QStringList{"0 1 " + QString(400, u'n')};
  }
  void theLimitsAreReadFromTheNativeSide() {
    QFETCH(std::optional<channels::ChannelValue>, answer);
    QFETCH(QStringList, read);
    VirtualTime time;
    channels::Messenger messenger;
    FakeNativeSide native(messenger);
    native.limits = answer;
    RecordingLimits limits(messenger, time);
    awaitTask(limits.refresh());
    QStringList seen;
    for (const RecordingLimits::Limit& limit : limits.limits()) {
      seen << QString::number(int(limit.what)) + u' ' + QString::number(limit.off) + u' ' + limit.notice;
    }
    QCOMPARE(seen, read);
  }

  // A channel's refusal is the latest word on its kind, over what the native side told at start.
  void aRefusalTellsAtOnceAndOnce() {
    VirtualTime time;
    channels::Messenger messenger;
    FakeNativeSide native(messenger);
    native.limits = channels::ChannelValue(channels::ChannelValue::List{
        channels::ChannelValue(channels::ChannelValue::Map{{"what", channels::ChannelValue("screenshots")},
                                                           {"off", channels::ChannelValue(false)},
                                                           {"notice", channels::ChannelValue("One monitor only")}})});
    RecordingLimits limits(messenger, time);
    int changes = 0;
    connect(&limits, &RecordingLimits::changed, this, [&changes] { ++changes; });
    awaitTask(limits.refresh());
    awaitTask(limits.refresh());
    QCOMPARE(changes, 1);
    QVERIFY(!limits.isOff(RecordingLimits::What::Screenshots));

    limits.refused(RecordingLimits::What::Screenshots, QStringLiteral("Screen sharing was not allowed"));
    limits.refused(RecordingLimits::What::Screenshots, QStringLiteral("Screen sharing was not allowed"));
    QCOMPARE(changes, 2);
    QVERIFY(limits.isOff(RecordingLimits::What::Screenshots));
    QCOMPARE(limits.limits().size(), 1);
    QCOMPARE(limits.limits().first().notice, QStringLiteral("Screen sharing was not allowed"));
    awaitTask(limits.refresh());
    QVERIFY(limits.isOff(RecordingLimits::What::Screenshots));

    // A capture that works again ends the refusal; what the native side told stays.
    limits.recorded(RecordingLimits::What::Screenshots);
    limits.recorded(RecordingLimits::What::Screenshots);
    QCOMPARE(changes, 3);
    QVERIFY(!limits.isOff(RecordingLimits::What::Screenshots));
    QCOMPARE(limits.limits().first().notice, QStringLiteral("One monitor only"));
  }

  void countsFromOutsideNeverOverflow() {
    VirtualTime time;
    channels::Messenger messenger;
    FakeNativeSide native(messenger);
    InputMonitorService monitor(messenger, time);
    monitor.startMonitoring();
    native.sendCounts({.keyboardStrokes = std::numeric_limits<qint64>::max()});
    native.sendCounts({.keyboardStrokes = std::numeric_limits<qint64>::max()});
    const ActivityWindow window = monitor.closeWindow(std::nullopt);
    QCOMPARE(window.keyboardStrokes, std::numeric_limits<qint64>::max());
    QCOMPARE(window.activityPercent, 100);
  }

  void aRefusedStreamCountsNothing_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("unavailable");
    QTest::addColumn<bool>("logged");
    QTest::newRow("unavailable session") << "unavailable" << true << false;
    QTest::newRow("another error") << "busy" << false << true;
  }
  void aRefusedStreamCountsNothing() {
    QFETCH(QString, code);
    QFETCH(bool, unavailable);
    QFETCH(bool, logged);
    VirtualTime time;
    channels::Messenger messenger;
    FakeNativeSide native(messenger);
    native.listenError = channels::ChannelError{code.toStdString(), "cannot count", {}};
    InputMonitorService monitor(messenger, time);
    LogCapture logs;
    int told = 0;
    QString notice;
    connect(&monitor, &InputMonitorService::unavailable, this, [&told, &notice](const QString& words) {
      ++told;
      notice = words;
    });
    monitor.startMonitoring();
    QCOMPARE(told, unavailable ? 1 : 0);
    QCOMPARE(notice, unavailable ? QStringLiteral("cannot count") : QString());
    QCOMPARE(monitor.canCount(), !unavailable);
    QCOMPARE(logs.contains(QStringLiteral("input event stream error: ")), logged);
    QCOMPARE(monitor.closeWindow(std::nullopt).keyboardStrokes, 0);
  }

  void theOffsetTextHasASignHoursAndMinutes_data() {
    QTest::addColumn<int>("offsetSeconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("+5:30") << 19800 << "UTC+05:30";
    QTest::newRow("-3:00") << -10800 << "UTC-03:00";
    QTest::newRow("zero") << 0 << "UTC+00:00";
    QTest::newRow("-0:30") << -1800 << "UTC-00:30";
    QTest::newRow("+14:00") << 50400 << "UTC+14:00";
  }
  void theOffsetTextHasASignHoursAndMinutes() {
    QFETCH(int, offsetSeconds);
    QFETCH(QString, text);
    QCOMPARE(DeviceTimezone::offsetText(offsetSeconds), text);
  }

  void anEmptyZoneNameFallsBackWithoutALogLine() {
    VirtualTime time;
    FixedDeviceInfo device;
    device.timeZone = QString();
    DeviceTimezone zone(device, time);
    LogCapture logs;
    QVERIFY(zone.resolveTimezone().startsWith(u"UTC"));
    QVERIFY(!logs.contains(QStringLiteral("resolve timezone failed: ")));
    device.timeZone = QStringLiteral("Europe/London");
    QVERIFY(zone.resolveTimezone().startsWith(u"UTC"));
  }

  void theOffsetFallbackFollowsADaylightSavingChange() {
    // Where the platform names no zone, the offset is read at each call: a run across London's spring change gives
    // UTC+00:00 before it and UTC+01:00 after, not the first answer all day.
    const QByteArray zoneBefore = qgetenv("TZ");
    const auto restoreZone = qScopeGuard([&zoneBefore] {
      qputenv("TZ", zoneBefore);
      tzset();
    });
    qputenv("TZ", "Europe/London");
    tzset();
    VirtualTime time;
    time.setNow(QDateTime(QDate(2026, 3, 28), QTime(12, 0), Qt::LocalTime));
    FixedDeviceInfo device;
    device.timeZone = QString();
    DeviceTimezone zone(device, time);
    QCOMPARE(zone.resolveTimezone(), QStringLiteral("UTC+00:00"));
    time.advance(48h);
    QCOMPARE(zone.resolveTimezone(), QStringLiteral("UTC+01:00"));
  }

  void onlyExistingFilesOfTheFolderAreListed_data() {
    QTest::addColumn<QString>("answer");  // "files": the files written; "outside", "list of numbers", "null"
    QTest::addColumn<int>("listed");
    QTest::newRow("the written files") << "files" << 2;
    QTest::newRow("a path outside the folder") << "outside" << 1;
    QTest::newRow("not a list of strings") << "numbers" << 0;
    QTest::newRow("null") << "null" << 0;
  }
  void onlyExistingFilesOfTheFolderAreListed() {
    QFETCH(QString, answer);
    QFETCH(int, listed);
    QTemporaryDir home;
    VirtualTime time;
    channels::Messenger messenger;
    FixedAppPaths paths(home.path(), home.filePath(QStringLiteral("Documents")));
    StorageService storage(paths);
    ScreenshotService screenshots(messenger, paths, storage, time, time);
    const QString outsider = home.filePath(QStringLiteral("secret.txt"));
    writeFile(outsider);
    channels::MethodChannel channel(messenger, "com.vantrel.screenshot");
    channel.setMethodCallHandler([&](const channels::MethodCall& call, channels::MethodResult result) {
      if (call.method != "capture") return result.notImplemented();
      const QString base = QString::fromStdString(*call.arguments.asMap()->at("path").asString());
      channels::ChannelValue::List files;
      for (int i = 0; i < 2; ++i) {
        const QString file = base.chopped(4) + QStringLiteral("_mon%1.png").arg(i);
        writeFile(file);
        files.emplace_back(file.toStdString());
      }
      if (answer == u"outside") files[1] = channels::ChannelValue(outsider.toStdString());
      if (answer == u"numbers") files[1] = channels::ChannelValue(1);
      result.success(answer == u"null" ? channels::ChannelValue() : channels::ChannelValue(std::move(files)));
    });
    QCOMPARE(awaitTask(screenshots.capture()).size(), listed);
  }

  // The desktop's leave to capture the screen, once given, is kept and offered with every capture after.
  void theDesktopsLeaveIsKeptAndOfferedAgain() {
    QTemporaryDir home;
    VirtualTime time;
    channels::Messenger messenger;
    FixedAppPaths paths(home.path(), home.filePath(QStringLiteral("Documents")));
    StorageService storage(paths);
    awaitTask(storage.init());
    ScreenshotService screenshots(messenger, paths, storage, time, time);
    QStringList offered;
    std::optional<channels::ChannelValue> held = channels::ChannelValue("token-1");
    channels::MethodChannel channel(messenger, "com.vantrel.screenshot");
    channel.setMethodCallHandler([&](const channels::MethodCall& call, channels::MethodResult result) {
      if (call.method == "getGrant") return held ? result.success(*held) : result.notImplemented();
      const channels::ChannelValue* grant = call.arguments.find("grant");
      offered << (grant && grant->asString() ? QString::fromStdString(*grant->asString()) : QStringLiteral("-"));
      const QString file = QString::fromStdString(*call.arguments.find("path")->asString()).chopped(4) + "_mon0.png";
      writeFile(file);
      result.success(channels::ChannelValue(channels::ChannelValue::List{channels::ChannelValue(file.toStdString())}));
    });

    QCOMPARE(awaitTask(screenshots.capture()).size(), 1);
    QCOMPARE(storage.getString(ScreenshotService::kGrantKey), QStringLiteral("token-1"));
    held = channels::ChannelValue("token-2");  // a session the portal started afresh gives a new one
    awaitTask(screenshots.capture());
    QCOMPARE(storage.getString(ScreenshotService::kGrantKey), QStringLiteral("token-2"));
    // Not a token, none yet, a platform without one: the kept one stays.
    for (const std::optional<channels::ChannelValue>& answer :
         {std::optional(channels::ChannelValue(std::string(5000, 't'))), std::optional(channels::ChannelValue()),
          std::optional(channels::ChannelValue(7)), std::optional<channels::ChannelValue>()}) {
      held = answer;
      awaitTask(screenshots.capture());
    }
    QCOMPARE(storage.getString(ScreenshotService::kGrantKey), QStringLiteral("token-2"));
    QCOMPARE(offered, (QStringList{"-", "token-1", "token-2", "token-2", "token-2", "token-2"}));
    // What the next start reads.
    StorageService reread(paths);
    awaitTask(reread.init());
    QCOMPARE(reread.getString(ScreenshotService::kGrantKey), QStringLiteral("token-2"));
  }

  void theFolderMustExistForACapture() {
    VirtualTime time;
    channels::Messenger messenger;
    FixedAppPaths paths(std::nullopt, std::nullopt);
    StorageService storage(paths);
    ScreenshotService screenshots(messenger, paths, storage, time, time);
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, awaitTask(screenshots.capture()));
  }

  void thePurgeDeletesOnlyOurStaleScreenshots() {
    QTemporaryDir home;
    QTemporaryDir elsewhere;
    VirtualTime time;
    channels::Messenger messenger;
    FixedAppPaths paths(home.path(), home.filePath(QStringLiteral("Documents")));
    StorageService storage(paths);
    ScreenshotService screenshots(messenger, paths, storage, time, time);
    const QDir folder(screenshots.folder().path());

    struct Entry {
      QString name;
      bool survives;
    };
    const QList<Entry> files{
        {"screenshot_1700000000000_mon0.png", false},        // an earlier session's
        {"screenshot_1700000000000_mon1.png", true},         // waits for an offline upload
        {"screenshot_1700000000001_mon0.png.Xa1b2c", true},  // being written
        {"holiday.png", true},                               // the user's own
        {"screenshot_notes.txt", true},
        {".screenshot_1700000000002_mon0.png", true},
    };
    for (const Entry& entry : files) writeFile(folder.filePath(entry.name));
    // Links out of the folder, to a file and to a folder, named as ours.
    const QString target = elsewhere.filePath(QStringLiteral("screenshot_1_mon0.png"));
    writeFile(target);
    QVERIFY(QFile::link(target, folder.filePath(QStringLiteral("screenshot_2_mon0.png"))));
    QVERIFY(QFile::link(elsewhere.path(), folder.filePath(QStringLiteral("screenshot_3_mon0.png"))));
    // A nested folder with one of ours inside.
    QVERIFY(folder.mkdir(QStringLiteral("nested")));
    writeFile(folder.filePath(QStringLiteral("nested/screenshot_4_mon0.png")));
    QVERIFY(folder.mkdir(QStringLiteral("screenshot_5_mon0.png")));

    // Kept by its name, read from a stored record that writes its path with a doubled separator.
    const QString record = u"{\"filePath\":\"" % folder.path() % u"//screenshot_1700000000000_mon1.png\"}";
    awaitTask(screenshots.purge(ScreenshotFolder::namesIn(record)));

    for (const Entry& entry : files) QCOMPARE(folder.exists(entry.name), entry.survives);
    QVERIFY(QFileInfo(folder.filePath(QStringLiteral("screenshot_2_mon0.png"))).isSymLink());
    QVERIFY(QFileInfo::exists(target));
    QVERIFY(QFileInfo(folder.filePath(QStringLiteral("screenshot_3_mon0.png"))).isSymLink());
    QVERIFY(folder.exists(QStringLiteral("nested/screenshot_4_mon0.png")));
    QVERIFY(folder.exists(QStringLiteral("screenshot_5_mon0.png")));
  }

  void aLinkedFolderIsNotPurged() {
    QTemporaryDir home;
    QTemporaryDir elsewhere;
    VirtualTime time;
    channels::Messenger messenger;
    QVERIFY(QDir(home.path()).mkdir(QStringLiteral("Documents")));
    QVERIFY(QFile::link(elsewhere.path(), home.filePath(QStringLiteral("Documents/screenshots"))));
    const QString theirs = elsewhere.filePath(QStringLiteral("screenshot_1700000000000_mon0.png"));
    writeFile(theirs);
    FixedAppPaths paths(home.path(), home.filePath(QStringLiteral("Documents")));
    StorageService storage(paths);
    ScreenshotService screenshots(messenger, paths, storage, time, time);
    awaitTask(screenshots.purge({}));
    QVERIFY(QFileInfo::exists(theirs));
  }
};

QTEST_MAIN(TestSamplingServices)
#include "test_sampling_services.moc"
