#include "desktop_run.h"

#include "ends_with_the_test.h"
#include "service_paths.h"

#include <QColor>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QTest>
#include <QThread>

namespace vantrel::test {
namespace {

// What a program started on the stage's desktop is given: its X server, its buses, `home`, and `variables` over them.
QProcessEnvironment onTheStage(const DesktopStage& stage, const QString& home, const QProcessEnvironment& variables) {
  QProcessEnvironment environment = stage.x.programEnvironment(home);
  stage.bus.addTo(environment);
  environment.insert(variables);
  return environment;
}

QProcessEnvironment onTheSession(const XSession& x, const QString& home, const QProcessEnvironment& variables) {
  QProcessEnvironment environment = x.programEnvironment(home);
  environment.insert(variables);
  return environment;
}

QStringList desktopCommand(const QString& serviceOrigin, const QStringList& arguments = {}) {
  return QStringList{QStringLiteral(VANTREL_DESKTOP_PATH), QStringLiteral("--service-origin"), serviceOrigin} +
         arguments;
}

}  // namespace

DesktopProgram::DesktopProgram(const DesktopStage& stage, const QString& home, const QStringList& launchPrefix,
                               const QProcessEnvironment& variables, const QStringList& arguments)
    : DesktopProgram(onTheStage(stage, home, variables),
                     launchPrefix + desktopCommand(stage.service.origin(), arguments)) {}

DesktopProgram::DesktopProgram(const XSession& x, const QString& home, const QString& serviceOrigin,
                               const QProcessEnvironment& variables)
    : DesktopProgram(onTheSession(x, home, variables), desktopCommand(serviceOrigin)) {}

DesktopProgram::DesktopProgram(const QProcessEnvironment& environment, const QStringList& command) {
  m_process.setProcessEnvironment(environment);
  m_process.setProcessChannelMode(QProcess::MergedChannels);
  m_process.setStandardOutputFile(m_output.filePath("output.txt"));
  endWithTheTest(m_process);
  m_process.start(command.first(), command.mid(1));
  // The test runs no event loop that would move the process out of its starting state.
  m_process.waitForStarted(10000);
}

std::optional<int> DesktopProgram::waitForExit(int timeoutMs) {
  if (m_process.state() != QProcess::NotRunning && !m_process.waitForFinished(timeoutMs)) return std::nullopt;
  if (m_process.exitStatus() != QProcess::NormalExit) return std::nullopt;
  return m_process.exitCode();
}

QByteArray DesktopProgram::output() const {
  QFile output(m_output.filePath("output.txt"));
  return output.open(QIODevice::ReadOnly) ? output.readAll() : QByteArray();
}

QByteArray DesktopProgram::stop() {
  endProgram(m_process);
  return output();
}

QByteArray DesktopProgram::kill() {
  if (m_process.state() != QProcess::NotRunning) {
    m_process.kill();
    m_process.waitForFinished(5000);
  }
  return stop();
}

TrayHost::TrayHost(const XSession& x) {
  m_process.setProcessEnvironment(x.clientEnvironment());
  m_process.setProcessChannelMode(QProcess::ForwardedChannels);
  endWithTheTest(m_process);
  m_process.start("trayer", {"--edge", "bottom", "--align", "right", "--widthtype", "pixel", "--width", "120",
                             "--heighttype", "pixel", "--height", "32", "--transparent", "false", "--SetDockType",
                             "false", "--SetPartialStrut", "false"});
  m_process.waitForStarted(10000);
}

TrayHost::~TrayHost() {
  m_process.kill();
  m_process.waitForFinished(5000);
}

bool clearlyApart(QRgb a, QRgb b) {
  return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))}) > 64;
}

namespace {

// Whether something is drawn in that part of the picture: a share of its pixels stands clearly apart from its most
// common colour, as the text on a button or a label does. A window drawn black, or not yet drawn, is one flat colour.
bool drawnIn(const QImage& picture, const QRect& part) {
  const QImage pixels = picture.copy(part).convertToFormat(QImage::Format_RGB32);
  if (pixels.isNull() || pixels.width() * pixels.height() == 0) return false;
  QHash<QRgb, int> counts;
  for (int y = 0; y < pixels.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
    for (int x = 0; x < pixels.width(); ++x) ++counts[line[x]];
  }
  QRgb common = 0;
  int most = 0;
  for (auto count = counts.cbegin(); count != counts.cend(); ++count) {
    if (count.value() > most) {
      most = count.value();
      common = count.key();
    }
  }
  qint64 apart = 0;
  for (int y = 0; y < pixels.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
    for (int x = 0; x < pixels.width(); ++x) {
      if (clearlyApart(line[x], common)) ++apart;
    }
  }
  return apart * 100 >= qint64(pixels.width()) * pixels.height();
}

}  // namespace

bool DesktopWindow::find() {
  m_id = m_x.waitForWindow("Vantrel Desktop");
  return !m_id.isEmpty();
}

bool DesktopWindow::waitUntilGone() {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 10000) {
    if (m_x.waitForWindow("Vantrel Desktop", 100).isEmpty()) return true;
  }
  return false;
}

std::optional<QRect> DesktopWindow::placeOf(const QString& name, const QString& role, int timeoutMs) {
  QElapsedTimer clock;
  clock.start();
  do {
    const int left = std::max<int>(0, timeoutMs - int(clock.elapsed()));
    const std::optional<AccessibleControl> control = m_tree.waitFor(name, role, left);
    if (!control) break;
    const QRect place = control->seen.translated(-m_x.windowGeometry(m_id).topLeft());
    if (drawnIn(grab(), place)) return place;
    QThread::msleep(100);
  } while (clock.elapsed() < timeoutMs);
  return std::nullopt;
}

bool DesktopWindow::shows(const QString& name, const QString& role, int timeoutMs) {
  if (placeOf(name, role, timeoutMs)) return true;
  qWarning("the window does not show \"%s\"; %s", qPrintable(name), qPrintable(m_tree.describe()));
  return false;
}

bool DesktopWindow::click(const QString& name, const QString& role, int timeoutMs) {
  const std::optional<QRect> place = placeOf(name, role, timeoutMs);
  if (!place) {
    qWarning("nothing to click: the window does not show \"%s\"; %s", qPrintable(name), qPrintable(m_tree.describe()));
    return false;
  }
  // No pause follows: whatever the test does next waits for its own control to show, at rest.
  return m_x.click(m_id, place->center().x(), place->center().y());
}

bool DesktopWindow::clickAt(const QPoint& at) {
  const bool clicked = m_x.click(m_id, at.x(), at.y());
  QThread::msleep(600);
  return clicked;
}

bool DesktopWindow::scrollDown(const QString& over, int turns) {
  const std::optional<QRect> place = placeOf(over);
  return place && m_x.scrollDown(m_id, place->center().x(), place->center().y(), turns);
}

namespace {

DevService::Options autoApproving() {
  DevService::Options options;
  options.autoApprove = true;
  return options;
}

}  // namespace

// The tray starts first, as a desktop's panel does: it gets the most time to be up before a program looks for it.
DesktopStage::DesktopStage(Tray hosted)
    : tray(hosted == Tray::Hosted ? std::optional<TrayHost>(std::in_place, x) : std::nullopt),
      service(autoApproving()) {}

QString DesktopStage::problem() const {
  if (!x.isRunning()) return x.errorString();
  if (tray && !tray->isRunning()) return QStringLiteral("trayer did not start");
  if (!bus.isRunning()) return bus.errorString();
  if (!service.isRunning()) return service.errorString();
  return QString();
}

bool DesktopStage::receivedTracking(const QString& action, int count) {
  return QTest::qWaitFor([&] { return service.journal("/api/v1/me/tracking/" + action).size() >= count; }, 15000);
}

bool DesktopStage::receivedScreenshots(int count, int timeoutMs) {
  return QTest::qWaitFor([&] { return service.journal(kScreenshots).size() >= count; }, timeoutMs);
}

void DesktopSuite::init() {
  m_stage = std::make_unique<DesktopStage>();
  QVERIFY2(m_stage->problem().isEmpty(), qPrintable(m_stage->problem()));
}

void DesktopSuite::cleanup() {
  m_stage.reset();
}

bool pickFirstProject(DesktopWindow& window) {
  if (!window.click(control::kPicker) || !window.click(control::kFirstProject)) return false;
  // Picked, the list closes and the field names the project: it is the one control of that name that shows.
  const auto picked = [&window] {
    QRect field;
    QList<QRect> named;
    for (const AccessibleControl& shown : window.tree().showing()) {
      if (shown.name == control::kPicker) field = shown.seen;
      if (shown.name == control::kFirstProject && !shown.seen.isEmpty()) named << shown.seen;
    }
    return named.size() == 1 && field.contains(named.first());
  };
  if (QTest::qWaitFor(picked, 10000)) return true;
  qWarning("the field does not show the picked project; %s", qPrintable(window.tree().describe()));
  return false;
}

bool onboardAndStartTracking(DesktopStage& stage, DesktopWindow& window) {
  if (!walkThroughOnboarding(window) || !pickFirstProject(window) || !window.click(control::kStart, control::kButton))
    return false;
  // The first tick comes at once: a window only as long as the tick took, and a screenshot of every monitor.
  if (stage.receivedScreenshots(1, 20000)) return true;
  qWarning("the start's first screenshot never came");
  return false;
}

bool workAMinute(DesktopStage& stage, DesktopWindow& window) {
  return window.click(QStringLiteral("Today")) && workTheRestOfAMinute(stage);
}

bool workTheRestOfAMinute(DesktopStage& stage) {
  if (!stage.x.clickButton(1, 2) || !stage.x.pressKeys(QStringLiteral("shift"), 10) || !stage.x.clickButton(5, 2))
    return false;
  return stage.receivedScreenshots(2, 75000);
}

QString differenceFromAMinuteOfWork(const QJsonObject& activityWindow) {
  QStringList differences;
  for (const auto& [count, made] : {std::pair{"keyboardStrokes", 10}, {"mouseClicks", 3}, {"mouseScrolls", 2}}) {
    const int counted = activityWindow[QLatin1String(count)].toInt();
    if (counted != made)
      differences << QStringLiteral("%1 %2, not %3").arg(QLatin1String(count)).arg(counted).arg(made);
  }
  return differences.join(QStringLiteral("; "));
}

bool walkThroughOnboarding(DesktopWindow& window) {
  return window.click(QStringLiteral("Sign in to your account"), control::kButton) &&
         walkThroughOnboardingAfterSignIn(window);
}

bool walkThroughOnboardingAfterSignIn(DesktopWindow& window) {
  // Approved at the first poll; three seconds on the signed-in screen, then the permissions, a card each.
  if (!window.shows(QStringLiteral("Allow access"), {}, 20000)) return false;
  for (const QString& title : control::kPermissions) {
    const QString grant = u"Grant " + title;
    // A card below the fold: scroll the list to its end.
    if (!window.tree().inViewNow(grant)) window.scrollDown(QStringLiteral("Permissions"), 15);
    if (!window.click(grant, control::kButton) || !window.shows(title + u" granted")) return false;
  }
  if (!window.click(QStringLiteral("Continue"), control::kButton)) return false;

  // Three pages of the introduction, each with its button on to the next.
  for (const auto& [heading, next] : control::kIntroPages) {
    if (!window.shows(heading) || !window.click(next, control::kButton)) return false;
  }
  if (!window.click(QStringLiteral("Start tracking"), control::kButton)) return false;
  if (!window.shows(QStringLiteral("What your employer monitors")) ||
      !window.click(QStringLiteral("I understand, continue"), control::kButton))
    return false;
  return window.shows(control::kStart, control::kButton);
}

}  // namespace vantrel::test
