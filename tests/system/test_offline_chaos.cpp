// Work survives a tracker that is killed at any moment. The real program records sessions without a network and
// replays them to the service once the network is back; it is killed (SIGKILL) again and again, while it records and
// while it replays, and the service fails, drops or holds some of the replay's requests. Then it tracks online while
// the service refuses, drops or holds its samples, so that they wait in its outbox, and it is killed again and
// again, while it sends them and while a restart sends what waited. At the end the service must hold every screenshot
// and every activity window the program recorded, each exactly once, every time log must be stopped, and nothing may
// be left waiting.
//
// The program is offline inside a network namespace of its own whose only interface, the loopback, is down: it
// cannot reach the service at all, as on a train. VANTREL_CHAOS_KILLS sets the number of kills (default 200, 1 to
// 1000; half of them offline and in replays, half online; 200 take about five minutes, and CTest ends the test after
// fifteen). VANTREL_CHAOS_SEED repeats an earlier
// run's random choices (the seed is printed), though not the machine's timing.
#include "desktop_run.h"
#include "dev_service.h"
#include "program_prefs.h"
#include "recorded_work.h"
#include "service_paths.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <functional>
#include <optional>
#include <random>

using namespace vantrel;
using namespace vantrel::test;
using namespace std::chrono_literals;

namespace {

const QString kTitle = QStringLiteral("Vantrel Desktop");
const QString kTracking = QStringLiteral("/api/v1/me/tracking/");
const QStringList kOffline{QStringLiteral("unshare"), QStringLiteral("-rn")};
// The app gives up on a request after 10 s; a held request is let go a little later.
constexpr auto kPastTheClientsTimeout = 10300ms;
// Replays held that long are slow to wait out; a few show what they must.
constexpr int kMaxHeldReplays = 6;
constexpr int kMaxHeldReplaysWaitedOut = 3;

int configuredKills() {
  bool ok = false;
  const int kills = qEnvironmentVariableIntValue("VANTREL_CHAOS_KILLS", &ok);
  return ok ? std::clamp(kills, 1, 1000) : 200;
}

quint32 configuredSeed() {
  bool ok = false;
  const uint seed = QString::fromLatin1(qgetenv("VANTREL_CHAOS_SEED")).toUInt(&ok);
  return ok ? seed : QRandomGenerator::global()->generate();
}

QString tail(const QByteArray& output, int lines = 40) {
  const QList<QByteArray> all = output.split('\n');
  return QString::fromUtf8(all.mid(std::max<qsizetype>(0, all.size() - lines)).join('\n'));
}

QSet<QString> localIdsOf(const QJsonArray& records) {
  QSet<QString> ids;
  for (const QJsonValue& record : records) ids << record.toObject().value(QStringLiteral("localId")).toString();
  return ids;
}

int screenshotsIn(const QJsonArray& records) {
  int count = 0;
  for (const QJsonValue& record : records)
    count += record.toObject().value(QStringLiteral("screenshots")).toArray().size();
  return count;
}

bool anySyncing(const QJsonArray& records) {
  return std::any_of(records.begin(), records.end(), [](const QJsonValue& record) {
    return record.toObject().value(QStringLiteral("status")).toString() == u"syncing";
  });
}

// Where a kill landed.
enum class Moment {
  Recording,
  Replay,
  ReplayStartUp,
  AfterFailedReplay,
  AfterReplay,
  Upload,
  Resend,
  ResendStartUp,
  AfterResend,
  Count
};

const char* nameOf(Moment moment) {
  switch (moment) {
    case Moment::Recording:
      return "while recording";
    case Moment::Replay:
      return "while replaying";
    case Moment::ReplayStartUp:
      return "online, before the replay began";
    case Moment::AfterFailedReplay:
      return "online, after a replay that met a fault";
    case Moment::AfterReplay:
      return "online, after everything was replayed";
    case Moment::Upload:
      return "tracking online, while its samples were sent";
    case Moment::Resend:
      return "online, while the outbox resent what waited";
    case Moment::ResendStartUp:
      return "online, before the outbox resent anything";
    case Moment::AfterResend:
      return "online, after the outbox had sent everything";
    case Moment::Count:
      break;
  }
  return "?";
}

// One test's run: the program in its own home folder, launched, driven and killed again and again.
class ChaosRun {
 public:
  explicit ChaosRun(DesktopStage& stage) : m_stage(stage), m_prefs(m_home.path()), m_seed(configuredSeed()) {
    m_random.seed(m_seed);
  }

  quint32 seed() const { return m_seed; }
  int kills() const { return m_kills; }
  QString failure() const { return m_failure; }
  const RecordedWork& work() const { return m_work; }
  QString screenshotFolder() const { return m_home.filePath(QStringLiteral("Documents/screenshots")); }

  // Signs in online through onboarding to the home screen, which keeps the project list for the offline starts.
  bool signIn();
  // Offline: Start, sometimes Pause and Resume, then a kill at a random moment.
  bool record();
  // Online: the home screen replays what waits, and a kill comes at a random moment; sometimes with a fault.
  bool replay();
  // Online, with no fault and no kill, until nothing waits any more.
  bool finish();
  // Online: a session started (or resumed from the banner after a kill) while the service refuses, drops or holds its
  // samples; a kill at a random moment after its first capture.
  bool upload();
  // Online: the banner is left unanswered while the outbox sends what waited, sometimes with a fault; a kill at a
  // random moment.
  bool resend();
  // Online, with no fault and no kill: the banner's End, and everything waiting sent.
  bool finishOnline();

  // Whether the next run records, so that there is always something to replay and records sometimes pile up.
  bool shouldRecord();
  // Whether the next online run tracks, so that samples sometimes pile up from several runs.
  bool shouldUpload();
  QString summary() const;

 private:
  // The offline records and the outbox as stored now, both noted in the work seen; none (and a failure) when the file
  // or either of them cannot be read.
  struct Work {
    QJsonArray records;
    QJsonObject outbox;
  };
  std::optional<Work> readWork();
  std::optional<QJsonArray> stored();
  std::optional<QJsonObject> outbox();
  static qsizetype samplesIn(const QJsonObject& outbox) {
    return outbox.value("windows").toArray().size() + outbox.value("screenshots").toArray().size();
  }
  bool fail(const QString& what);
  void noteKill(Moment moment, const QString& detail);
  // Launches (offline through `prefix`) and waits for the home screen; `home` tells whether it showed.
  std::unique_ptr<DesktopProgram> launch(bool* home, const QStringList& prefix = {});
  bool waitUntilWindowGone();
  // Polls the stored records until `done` holds or `timeout` passes; the last records read.
  std::optional<QJsonArray> waitForStored(const std::function<bool(const QJsonArray&)>& done,
                                          std::chrono::milliseconds timeout, bool* met);
  // Scripts a fault for this replay; says which, or empty for none. `held` is set when a request will be held.
  QString scriptFault(bool* held);
  // An online run that sends what waits (a replay, a resend), killed at a random moment, sometimes with a fault.
  struct Sending {
    QString what;  // "replay the 3 stored records"
    // From the stored work and what the service received: the sending began; nothing is left.
    std::function<bool(const Work&)> began;
    std::function<bool(const Work&)> over;
    // How long a whole sending takes, from those seen to the end; the kills aim within it.
    double* estimateMs;
    int* faulted;
  };
  struct Killed {
    bool began;
    QString detail;  // when the kill came, and the fault
    Work after;
  };
  std::optional<Killed> killWhileSending(const Sending& sending);
  // Scripts what the service does with a tracking run's samples: refused, the first dropped or held; says which.
  QString scriptOutage(bool* held);

  int uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }
  bool chance(double p) { return std::bernoulli_distribution(p)(m_random); }
  void pause(std::chrono::milliseconds ms) { QThread::msleep(ulong(ms.count())); }

  DesktopStage& m_stage;
  QTemporaryDir m_home;
  ProgramPrefs m_prefs;
  quint32 m_seed;
  std::mt19937 m_random;
  RecordedWork m_work;
  DesktopWindow m_window{m_stage};
  QString m_failure;
  QByteArray m_lastOutput;

  int m_kills = 0;
  int m_byMoment[int(Moment::Count)] = {};
  int m_records = 0;
  int m_recordsSinceReplay = 0;
  int m_replays = 0;
  int m_faultedReplays = 0;
  int m_heldReplays = 0;
  int m_heldReplaysWaitedOut = 0;
  int m_slowStarts = 0;
  // Whether an online session has been started: later runs resume it from the banner.
  bool m_trackingOnline = false;
  int m_uploads = 0;
  int m_resends = 0;
  int m_faultedResends = 0;
  int m_missedBannerClicks = 0;
  // How long a whole replay takes once it has begun, from those seen to the end; the kills aim within it.
  double m_replayMs = 600;
  double m_resendMs = 400;
};

bool ChaosRun::fail(const QString& what) {
  m_failure = what + QStringLiteral(" (seed %1, after %2 kills)").arg(m_seed).arg(m_kills);
  if (!m_lastOutput.isEmpty()) m_failure += QStringLiteral("\nThe program's last lines:\n") + tail(m_lastOutput);
  return false;
}

std::optional<ChaosRun::Work> ChaosRun::readWork() {
  QString error;
  const auto file = m_prefs.read(&error);
  if (!file) {
    fail(QStringLiteral("cannot read the program's preferences: ") + error);
    return std::nullopt;
  }
  const auto records = ProgramPrefs::offlineSessions(*file, &error);
  if (!records) {
    fail(QStringLiteral("the program's stored offline sessions are damaged: ") + error);
    return std::nullopt;
  }
  const auto waiting = ProgramPrefs::pendingSamples(*file, &error);
  if (!waiting) {
    fail(QStringLiteral("the program's outbox is damaged: ") + error);
    return std::nullopt;
  }
  m_work.note(*records);
  m_work.noteOutbox(*waiting);
  return Work{*records, *waiting};
}

std::optional<QJsonArray> ChaosRun::stored() {
  const auto work = readWork();
  return work ? std::optional(work->records) : std::nullopt;
}

std::optional<QJsonObject> ChaosRun::outbox() {
  const auto work = readWork();
  return work ? std::optional(work->outbox) : std::nullopt;
}

std::optional<QJsonArray> ChaosRun::waitForStored(const std::function<bool(const QJsonArray&)>& done,
                                                  std::chrono::milliseconds timeout, bool* met) {
  QElapsedTimer clock;
  clock.start();
  while (true) {
    const auto records = stored();
    if (!records) return std::nullopt;
    *met = done(*records);
    if (*met || clock.elapsed() >= timeout.count()) return records;
    pause(15ms);
  }
}

void ChaosRun::noteKill(Moment moment, const QString& detail) {
  ++m_kills;
  ++m_byMoment[int(moment)];
  qInfo("kill %d %s%s", m_kills, nameOf(moment), qPrintable(detail.isEmpty() ? QString() : u": " + detail));
}

bool ChaosRun::waitUntilWindowGone() {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 10000) {
    if (m_stage.x.waitForWindow(kTitle, 50).isEmpty()) return true;
  }
  return fail(QStringLiteral("a killed program's window did not go"));
}

bool ChaosRun::signIn() {
  DesktopProgram program(m_stage, m_home.path());
  if (!m_window.find()) return fail(QStringLiteral("the window never showed for the sign-in"));
  if (!walkThroughOnboarding(m_window)) return fail(QStringLiteral("the onboarding did not go through"));
  bool kept = false;
  QElapsedTimer clock;
  clock.start();
  while (!kept && clock.elapsed() < 20000) {
    const auto file = m_prefs.read();
    kept = file && ProgramPrefs::contains(*file, QStringLiteral("cached_projects"));
    if (!kept) pause(100ms);
  }
  m_lastOutput = program.kill();
  if (!kept) return fail(QStringLiteral("the home screen never kept the project list, so an offline start has none"));
  return waitUntilWindowGone();
}

bool ChaosRun::shouldRecord() {
  QString error;
  const auto file = m_prefs.read(&error);
  const qsizetype waiting = file ? ProgramPrefs::offlineSessions(*file).value_or(QJsonArray()).size() : 0;
  if (waiting == 0) return true;
  // Now and then a second or third session is recorded before the first was replayed: the replay then takes several.
  return waiting < 3 && m_recordsSinceReplay < 2 && chance(0.25);
}

std::unique_ptr<DesktopProgram> ChaosRun::launch(bool* home, const QStringList& prefix) {
  auto program = std::make_unique<DesktopProgram>(m_stage, m_home.path(), prefix);
  *home = m_window.find() && m_window.shows(control::kPicker, {}, 15000);
  return program;
}

bool ChaosRun::record() {
  if (!waitUntilWindowGone()) return false;
  const auto atLaunch = stored();
  if (!atLaunch) return false;
  const QSet<QString> known = localIdsOf(*atLaunch);
  // Screenshots in the record this run starts; -1 while there is none.
  const auto shotsOfNew = [&known](const QJsonArray& records) -> qsizetype {
    for (const QJsonValue& record : records) {
      if (!known.contains(record.toObject().value(QStringLiteral("localId")).toString())) {
        return record.toObject().value(QStringLiteral("screenshots")).toArray().size();
      }
    }
    return -1;
  };

  // The steps: 0 Start, 1 the first capture, then Pause and Resume in turns, each Resume followed by its capture.
  // The kill follows one of them after a random delay; a step past the last is the last capture.
  const int cycles = chance(0.5) ? 0 : uniform(1, 2);
  const int killAfter = uniform(0, 2 + 2 * cycles);
  const auto killDelay = std::chrono::milliseconds(uniform(0, killAfter == 0 ? 1200 : 1500));
  QString last = QStringLiteral("Start");

  // Picking a project is quick clicks; when they came too early for the screen, no session starts, and the start is
  // tried again with more time between them.
  std::unique_ptr<DesktopProgram> program;
  for (int attempt = 0;; ++attempt) {
    if (attempt == 4) {
      return fail(
          QStringLiteral("an offline start never recorded a session: after picking the first project and "
                         "pressing Start, no new record with a screenshot was stored"));
    }
    bool home = false;
    program = launch(&home, kOffline);
    if (!home) {
      m_lastOutput = program->kill();
      return fail(QStringLiteral("the offline program never showed its home screen"));
    }
    const auto gap = std::chrono::milliseconds(300 << attempt);
    m_window.click(control::kPicker);
    pause(gap);
    m_window.click(control::kFirstProject);
    pause(gap / 2);
    m_window.click(control::kStart, control::kButton);
    if (killAfter == 0) break;

    bool captured = false;
    if (!waitForStored([&](const QJsonArray& now) { return shotsOfNew(now) > 0; }, 8s, &captured)) return false;
    if (!captured) {
      m_lastOutput = program->kill();
      ++m_slowStarts;
      qInfo("an offline start left no record in time (attempt %d); trying again with slower clicks", attempt + 1);
      if (!waitUntilWindowGone()) return false;
      continue;
    }
    last = QStringLiteral("the first capture");

    int step = 1;
    for (int cycle = 1; cycle <= cycles && step < killAfter; ++cycle) {
      pause(std::chrono::milliseconds(uniform(100, 600)));
      m_window.click(control::kPause, control::kButton);
      last = QStringLiteral("Pause %1").arg(cycle);
      if (++step == killAfter) break;
      pause(std::chrono::milliseconds(uniform(100, 600)));
      const auto beforeResume = stored();
      if (!beforeResume) return false;
      const qsizetype shots = shotsOfNew(*beforeResume);
      m_window.click(control::kResume, control::kButton);
      last = QStringLiteral("Resume %1").arg(cycle);
      if (++step == killAfter) break;
      // Each Resume captures at once.
      bool more = false;
      if (!waitForStored([&](const QJsonArray& now) { return shotsOfNew(now) > shots; }, 8s, &more)) return false;
      if (!more) {
        m_lastOutput = program->kill();
        return fail(QStringLiteral("Resume %1 of an offline session captured nothing new").arg(cycle));
      }
      last = QStringLiteral("the capture after Resume %1").arg(cycle);
    }
    break;
  }
  pause(killDelay);
  m_lastOutput = program->kill();
  const auto after = stored();
  if (!after) return false;
  noteKill(Moment::Recording, QStringLiteral("%1 ms after %2, %3 screenshots in the new record")
                                  .arg(killDelay.count())
                                  .arg(last)
                                  .arg(std::max<qsizetype>(0, shotsOfNew(*after))));
  ++m_records;
  ++m_recordsSinceReplay;
  return true;
}

QString ChaosRun::scriptFault(bool* held) {
  *held = false;
  DevService& service = m_stage.service;
  const int pick = uniform(0, 99);
  if (pick < 20 && m_heldReplays < kMaxHeldReplays) {
    const QString path = chance(0.7) ? kScreenshots : kActivities;
    const auto delay = kPastTheClientsTimeout + std::chrono::milliseconds(uniform(0, 1700));
    if (!service.delayNext(path, delay)) return {};
    *held = true;
    ++m_heldReplays;
    return QStringLiteral("%1 held %2 ms").arg(path).arg(delay.count());
  }
  if (pick < 35) {
    const int count = uniform(1, 4);
    if (!service.dropNext(kScreenshots, count)) return {};
    return QStringLiteral("%1 dropped %2 times").arg(kScreenshots).arg(count);
  }
  const QString path = pick < 70 ? kScreenshots : pick < 85 ? kActivities : pick < 95 ? kStart : kStop;
  const int status = std::array{500, 502, 503}[size_t(uniform(0, 2))];
  const int count = uniform(1, 3);
  if (!service.failNext(path, status, QStringLiteral("Scripted outage"), count)) return {};
  return QStringLiteral("%1 answered %2 %3 times").arg(path).arg(status).arg(count);
}

std::optional<ChaosRun::Killed> ChaosRun::killWhileSending(const Sending& sending) {
  bool held = false;
  QString fault;
  if (chance(0.35)) {
    fault = scriptFault(&held);
    if (fault.isEmpty()) {
      fail(QStringLiteral("the service did not take a scripted fault: ") + m_stage.service.errorString());
      return std::nullopt;
    }
    ++*sending.faulted;
  }
  // Mostly the kill aims at the sending itself, now and then at the start-up before it.
  const bool atStartUp = chance(0.1);
  std::chrono::milliseconds delay(uniform(0, int(*sending.estimateMs * 1.25)));
  if (held) {
    // A held request keeps the sending waiting for the client's time-out: killed while it waits, or after the
    // client gave up and sent the request again.
    const bool waitOut = m_heldReplaysWaitedOut < kMaxHeldReplaysWaitedOut && chance(0.5);
    if (waitOut) ++m_heldReplaysWaitedOut;
    delay = waitOut ? std::chrono::milliseconds(uniform(10000, 13000)) : std::chrono::milliseconds(uniform(0, 3000));
  }
  if (atStartUp) delay = std::chrono::milliseconds(uniform(0, 800));
  if (!m_stage.service.clearJournal()) {
    fail(QStringLiteral("cannot clear the service's journal"));
    return std::nullopt;
  }

  DesktopProgram program(m_stage, m_home.path());
  QElapsedTimer sinceLaunch;
  sinceLaunch.start();
  QElapsedTimer sinceBegin;
  bool began = false;
  bool over = false;
  while (true) {
    const auto now = readWork();
    if (!now) return std::nullopt;
    if (!began && sending.began(*now)) {
      began = true;
      sinceBegin.start();
    }
    if (began && sending.over(*now)) {
      over = true;
      if (fault.isEmpty()) *sending.estimateMs = 0.7 * *sending.estimateMs + 0.3 * double(sinceBegin.elapsed());
    }
    const qint64 since = atStartUp ? sinceLaunch.elapsed() : began ? sinceBegin.elapsed() : -1;
    if (since >= delay.count() || over) break;
    if (!began && sinceLaunch.elapsed() > 30000) {
      m_lastOutput = program.kill();
      fail(QStringLiteral("the online program never began to ") + sending.what);
      return std::nullopt;
    }
    pause(10ms);
  }
  m_lastOutput = program.kill();
  const auto after = readWork();
  if (!after) return std::nullopt;
  // A kill before the end shows the sending takes at least that long.
  if (began && !over && fault.isEmpty())
    *sending.estimateMs = std::max(*sending.estimateMs, double(sinceBegin.elapsed()));
  if (!m_stage.service.clearScripts()) {
    fail(QStringLiteral("cannot clear the service's scripted faults"));
    return std::nullopt;
  }
  const QString when = began ? QStringLiteral("%1 ms into the sending").arg(sinceBegin.elapsed())
                             : QStringLiteral("%1 ms after the launch").arg(sinceLaunch.elapsed());
  return Killed{began, when + (fault.isEmpty() ? QString() : QStringLiteral(", with ") + fault), *after};
}

bool ChaosRun::replay() {
  const auto before = stored();
  if (!before) return false;
  const QByteArray atLaunch = QJsonDocument(*before).toJson(QJsonDocument::Compact);
  // What the service receives tells that the replay began, also when the records it changed are back to what they
  // were before the next read.
  const auto began = [this, &atLaunch](const Work& now) {
    if (QJsonDocument(now.records).toJson(QJsonDocument::Compact) != atLaunch) return true;
    for (const QJsonValue& entry : m_stage.service.journal()) {
      if (entry.toObject().value(QStringLiteral("path")).toString().startsWith(kTracking)) return true;
    }
    return false;
  };
  const auto killed =
      killWhileSending({QStringLiteral("replay the %1 stored records").arg(before->size()), began,
                        [](const Work& now) { return now.records.isEmpty(); }, &m_replayMs, &m_faultedReplays});
  if (!killed) return false;

  // A record stays "syncing" on disk only while its replay runs; a failed step puts it back to waiting.
  const QJsonArray& after = killed->after.records;
  Moment moment = Moment::ReplayStartUp;
  if (after.isEmpty()) {
    moment = Moment::AfterReplay;
  } else if (killed->began) {
    moment = anySyncing(after) ? Moment::Replay : Moment::AfterFailedReplay;
  }
  noteKill(moment, QStringLiteral("%1; %2 of %3 records left, %4 screenshots in them")
                       .arg(killed->detail)
                       .arg(after.size())
                       .arg(before->size())
                       .arg(screenshotsIn(after)));
  ++m_replays;
  m_recordsSinceReplay = 0;
  return true;
}

bool ChaosRun::finish() {
  if (!m_stage.service.clearScripts()) return fail(QStringLiteral("cannot clear the service's scripted faults"));
  const auto before = stored();
  if (!before) return false;
  DesktopProgram program(m_stage, m_home.path());
  bool replayed = false;
  const auto records = waitForStored([](const QJsonArray& now) { return now.isEmpty(); }, 60s, &replayed);
  const bool running = program.isRunning();
  m_lastOutput = program.stop();
  if (!records) return false;
  if (!running) return fail(QStringLiteral("the last, unkilled program ended by itself"));
  if (!replayed) {
    return fail(QStringLiteral("the last, unkilled run left records waiting: ") +
                QString::fromUtf8(QJsonDocument(*records).toJson(QJsonDocument::Compact)).left(2000));
  }
  qInfo("the last run replayed the %lld records left", qlonglong(before->size()));
  return true;
}

bool ChaosRun::shouldUpload() {
  const auto waiting = outbox();
  if (!waiting) return true;
  const qsizetype samples = samplesIn(*waiting);
  if (samples == 0) return true;
  return samples < 8 && chance(0.4);
}

QString ChaosRun::scriptOutage(bool* held) {
  *held = false;
  DevService& service = m_stage.service;
  QString first;
  const int pick = uniform(0, 99);
  if (pick < 25 && m_heldReplays < kMaxHeldReplays) {
    // Held past the kill: the service may have it, but the program never learns so and sends it again.
    if (!service.delayNext(kScreenshots, kPastTheClientsTimeout + std::chrono::milliseconds(uniform(0, 1700))))
      return {};
    *held = true;
    ++m_heldReplays;
    first = QStringLiteral("the first screenshot held, ");
  } else if (pick < 45) {
    if (!service.dropNext(kScreenshots)) return {};
    first = QStringLiteral("the first screenshot dropped, ");
  }
  // Refused for the rest of the run: what the session samples waits in the outbox.
  const int status = std::array{500, 502, 503}[size_t(uniform(0, 2))];
  if (!service.failNext(kScreenshots, status, QStringLiteral("Scripted outage"), 100) ||
      !service.failNext(kActivities, status, QStringLiteral("Scripted outage"), 100))
    return {};
  return first + QStringLiteral("samples answered %1").arg(status);
}

bool ChaosRun::upload() {
  if (!waitUntilWindowGone()) return false;
  const auto atLaunch = outbox();
  if (!atLaunch) return false;
  const QJsonArray shotsAtLaunch = atLaunch->value("screenshots").toArray();
  // Whether the outbox holds a screenshot it did not hold at the launch: the session's first capture.
  const auto capturedAnew = [&shotsAtLaunch](const QJsonObject& now) {
    for (const QJsonValue& shot : now.value("screenshots").toArray()) {
      if (!shotsAtLaunch.contains(shot)) return true;
    }
    return false;
  };

  std::unique_ptr<DesktopProgram> program;
  QString outage;
  bool held = false;
  for (int attempt = 0;; ++attempt) {
    if (attempt == 4) {
      return fail(QStringLiteral("an online session never captured: after %1, no new screenshot waited in the outbox")
                      .arg(m_trackingOnline ? QStringLiteral("Resume on the banner") : QStringLiteral("Start")));
    }
    if (!m_stage.service.clearScripts()) return fail(QStringLiteral("cannot clear the service's scripted faults"));
    outage = scriptOutage(&held);
    if (outage.isEmpty())
      return fail(QStringLiteral("the service did not take a scripted outage: ") + m_stage.service.errorString());
    bool home = false;
    program = launch(&home);
    if (!home) {
      m_lastOutput = program->kill();
      return fail(QStringLiteral("the online program never showed its home screen"));
    }
    // The banner, or the picked project, needs its frame drawn before a click can reach it.
    const auto gap = std::chrono::milliseconds(300 << attempt);
    pause(gap);
    if (m_trackingOnline) {
      m_window.click(control::kResume, control::kButton);
    } else {
      m_window.click(control::kPicker);
      pause(gap);
      m_window.click(control::kFirstProject);
      pause(gap / 2);
      m_window.click(control::kStart, control::kButton);
    }
    bool captured = false;
    QElapsedTimer clock;
    clock.start();
    while (!captured && clock.elapsed() < 8000) {
      const auto now = outbox();
      if (!now) return false;
      captured = capturedAnew(*now);
      if (!captured) pause(15ms);
    }
    if (captured) break;
    m_lastOutput = program->kill();
    ++m_missedBannerClicks;
    qInfo("an online run captured nothing in time (attempt %d); trying again with slower clicks", attempt + 1);
    if (!waitUntilWindowGone()) return false;
  }
  m_trackingOnline = true;
  const auto delay = std::chrono::milliseconds(uniform(0, held ? 3000 : 1500));
  pause(delay);
  m_lastOutput = program->kill();
  const auto after = outbox();
  if (!after) return false;
  if (!m_stage.service.clearScripts()) return fail(QStringLiteral("cannot clear the service's scripted faults"));
  noteKill(Moment::Upload, QStringLiteral("%1 ms after the capture, with %2; %3 samples waiting")
                               .arg(delay.count())
                               .arg(outage)
                               .arg(samplesIn(*after)));
  ++m_uploads;
  return true;
}

bool ChaosRun::resend() {
  if (!waitUntilWindowGone()) return false;
  const auto before = outbox();
  if (!before) return false;
  // The banner stays unanswered: the session is not resumed, and only what waited is sent.
  const auto began = [this](const Work&) {
    return !m_stage.service.journal(kScreenshots).isEmpty() || !m_stage.service.journal(kActivities).isEmpty();
  };
  const auto killed =
      killWhileSending({QStringLiteral("resend the %1 samples waiting").arg(samplesIn(*before)), began,
                        [](const Work& now) { return samplesIn(now.outbox) == 0; }, &m_resendMs, &m_faultedResends});
  if (!killed) return false;
  const qsizetype left = samplesIn(killed->after.outbox);
  const Moment moment = !killed->began ? Moment::ResendStartUp : left == 0 ? Moment::AfterResend : Moment::Resend;
  noteKill(moment, QStringLiteral("%1; %2 of %3 samples left").arg(killed->detail).arg(left).arg(samplesIn(*before)));
  ++m_resends;
  return true;
}

bool ChaosRun::finishOnline() {
  if (!m_trackingOnline) return true;
  if (!m_stage.service.clearScripts()) return fail(QStringLiteral("cannot clear the service's scripted faults"));
  if (!waitUntilWindowGone()) return false;
  bool home = false;
  auto program = launch(&home);
  if (!home) {
    m_lastOutput = program->kill();
    return fail(QStringLiteral("the last online program never showed its home screen"));
  }
  m_window.click(QStringLiteral("End"), control::kButton);
  // Ended, the session's stop waits in the outbox with its samples; all of it goes.
  const auto allSent = [](const QJsonObject& now) {
    return samplesIn(now) == 0 && now.value("closings").toArray().isEmpty();
  };
  QElapsedTimer clock;
  clock.start();
  std::optional<QJsonObject> now;
  bool stopped = false;
  while (clock.elapsed() < 60000) {
    now = outbox();
    if (!now) return false;
    stopped = m_stage.service.journal(kStop).size() > 0;
    if (stopped && allSent(*now)) break;
    pause(50ms);
  }
  const bool running = program->isRunning();
  m_lastOutput = program->stop();
  if (!running) return fail(QStringLiteral("the last, unkilled online program ended by itself"));
  if (!stopped || !allSent(*now)) {
    return fail(QStringLiteral("after End on the banner, the outbox still held: ") +
                QString::fromUtf8(QJsonDocument(*now).toJson(QJsonDocument::Compact)).left(2000));
  }
  qInfo("the last online run ended the session and sent everything waiting");
  return true;
}

QString ChaosRun::summary() const {
  QStringList moments;
  for (int i = 0; i < int(Moment::Count); ++i)
    moments << QStringLiteral("%1 %2").arg(m_byMoment[i]).arg(nameOf(Moment(i)));
  return QStringLiteral(
             "%1 kills (%2); %3 sessions recorded offline, %4 replay runs (%5 with a scripted fault), %6 online "
             "tracking runs, %7 resend runs (%8 with a scripted fault), %9 holding a request past the client's "
             "time-out; %10 starts and %11 online runs clicked again")
      .arg(m_kills)
      .arg(moments.join(QStringLiteral(", ")))
      .arg(m_records)
      .arg(m_replays)
      .arg(m_faultedReplays)
      .arg(m_uploads)
      .arg(m_resends)
      .arg(m_faultedResends)
      .arg(m_heldReplays)
      .arg(m_slowStarts)
      .arg(m_missedBannerClicks);
}

}  // namespace

class TestOfflineChaos : public DesktopSuite {
  Q_OBJECT

 private slots:
  void killedAtRandomItLosesAndRepeatsNothing() {
    QVERIFY2(QProcess::execute(kOffline.first(), kOffline.mid(1) + QStringList{QStringLiteral("true")}) == 0,
             "`unshare -rn` cannot give the program a network of its own here");
    ChaosRun run(stage());
    const int kills = configuredKills();
    qInfo("%d kills, seed %u", kills, run.seed());
    QElapsedTimer clock;
    clock.start();

    QVERIFY2(run.signIn(), qPrintable(run.failure()));
    while (run.kills() < (kills + 1) / 2) {
      const bool ok = run.shouldRecord() ? run.record() : run.replay();
      QVERIFY2(ok, qPrintable(run.failure()));
    }
    QVERIFY2(run.finish(), qPrintable(run.failure()));
    while (run.kills() < kills) {
      const bool ok = run.shouldUpload() ? run.upload() : run.resend();
      QVERIFY2(ok, qPrintable(run.failure()));
    }
    QVERIFY2(run.finishOnline(), qPrintable(run.failure()));
    qInfo("%s, in %lld s", qPrintable(run.summary()), clock.elapsed() / 1000);

    const QJsonArray timeLogs = stage().service.timeLogs();
    QVERIFY2(!timeLogs.isEmpty(), qPrintable(stage().service.errorString()));
    QVERIFY2(run.work().screenshots() > 0, "no screenshot was ever recorded: the run tested nothing");
    const QStringList faults = run.work().faultsIn(timeLogs);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    qInfo(
        "checked: the %lld screenshots and %lld activity windows in the records and the outbox seen against the %lld "
        "time logs on the service: each received exactly once, none lost, none received that was never recorded",
        qlonglong(run.work().screenshots()), qlonglong(run.work().windows()), qlonglong(timeLogs.size()));

    QStringList open;
    for (const QJsonValue& log : timeLogs) {
      const QString status = log.toObject().value(QStringLiteral("status")).toString();
      if (status != u"stopped") open << log.toObject().value(QStringLiteral("id")).toString() + u' ' + status;
    }
    QVERIFY2(open.isEmpty(), qPrintable(QStringLiteral("time logs left open: ") + open.join(u", ")));
    qInfo("checked: every time log, the replays' and the online session's, was stopped");
    // Not a fault: a replay killed after the service opened its time log but before it kept the id leaves that time
    // log to be stopped by the next replay, and a session killed before its first capture has nothing to send.
    int empty = 0;
    qint64 emptySeconds = 0;
    for (const QJsonValue& item : timeLogs) {
      const QJsonObject log = item.toObject();
      if (log.value("screenshots").toArray().isEmpty() && log.value("activities").toArray().isEmpty()) {
        ++empty;
        emptySeconds += log.value("trackedSeconds").toInteger();
      }
    }
    qInfo("%d of the %lld time logs hold nothing, with %lld tracked seconds between them", empty,
          qlonglong(timeLogs.size()), qlonglong(emptySeconds));

    const QStringList left = run.work().leftIn(run.screenshotFolder());
    QVERIFY2(left.isEmpty(), qPrintable(QStringLiteral("replayed screenshot files left behind: ") + left.join(u", ")));
    qInfo(
        "checked: no offline record and no sample is left stored, and no screenshot file the service has is left in "
        "the screenshot folder but the latest capture's");
  }
};

QTEST_MAIN(TestOfflineChaos)
#include "test_offline_chaos.moc"
