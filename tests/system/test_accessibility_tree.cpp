// What a screen reader finds in the real program: its accessibility tree, read over the desktop's accessibility bus
// as a screen reader reads it. Each control has a name and the role of what it is; a heading is a heading and a text
// a label, not a bare filler; pictures that only decorate are passed by; the project list is a list of items that
// tells which one is chosen. The whole way from sign-in to a submitted timesheet is walked through the tree alone:
// every control found by its name and role and pressed through its Action interface, no pointer involved.
#include "desktop_run.h"
#include "isolated_environment.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace vantrel::test;

namespace {

using Expected = QList<std::pair<QString, QString>>;

const QString kHeading = QStringLiteral("heading");
const QString kLabel = QStringLiteral("label");
const QString kStatusBar = QStringLiteral("status bar");

// The roles of what a user acts on: each must say what it does.
bool isControl(const QString& role) {
  static const QStringList roles{QStringLiteral("push button"),   QStringLiteral("combo box"),
                                 QStringLiteral("list item"),     QStringLiteral("check box"),
                                 QStringLiteral("toggle button"), QStringLiteral("text"),
                                 QStringLiteral("password text")};
  return roles.contains(role);
}

// What is wrong with the controls that show: an expected (name, role) missing, a control without a name, words
// read as a bare filler. Empty when nothing is.
QString faultsIn(const QList<AccessibleControl>& controls, const Expected& expected) {
  QStringList faults;
  for (const auto& [name, role] : expected) {
    const bool found = std::any_of(controls.begin(), controls.end(), [&](const AccessibleControl& control) {
      return control.name == name && control.role == role;
    });
    if (!found) faults << QStringLiteral("no %1 \"%2\"").arg(role, name);
  }
  for (const AccessibleControl& control : controls) {
    if (isControl(control.role) && control.name.trimmed().isEmpty())
      faults << QStringLiteral("a %1 without a name").arg(control.role);
    // A filler only groups others: anything a screen reader reads out by name is a control or a text.
    if (control.role == QStringLiteral("filler") && !control.name.isEmpty())
      faults << QStringLiteral("\"%1\" is a bare filler").arg(control.name);
    if (control.name != control.name.trimmed())
      faults << QStringLiteral("\"%1\" is read with blanks around it").arg(control.name);
  }
  return faults.join(QStringLiteral("; "));
}

// Waits until the tree shows everything `expected` names, and checks every control that shows then.
bool screenReads(AccessibleTree& tree, const QString& screen, const Expected& expected) {
  // The first expected control's arrival, at rest, marks the screen's.
  if (!tree.waitForInTree(expected.first().first, expected.first().second)) {
    qWarning("%s never showed; %s", qPrintable(screen), qPrintable(tree.describe()));
    return false;
  }
  QString faults;
  const bool clean = QTest::qWaitFor(
      [&] {
        faults = faultsIn(tree.showing(), expected);
        return faults.isEmpty();
      },
      5000);
  if (!clean) qWarning("%s: %s; %s", qPrintable(screen), qPrintable(faults), qPrintable(tree.describe()));
  return clean;
}

bool listItemSelected(AccessibleTree& tree, const QString& name, bool selected) {
  const QString item = QStringLiteral("list item");
  return tree.waitForState(name, item, QStringLiteral("selectable"), true, 5000) &&
         tree.waitForState(name, item, QStringLiteral("selected"), selected, 5000);
}

// One line per control as print_accessible_tree.py writes them: "role<TAB>name", a line break in a name as "\n".
QStringList asLines(const QList<AccessibleControl>& controls) {
  QStringList lines;
  for (const AccessibleControl& control : controls) {
    QString name = control.name;
    name.replace(u'\\', QStringLiteral("\\\\"))
        .replace(u'\n', QStringLiteral("\\n"))
        .replace(u'\t', QStringLiteral("\\t"));
    lines << control.role + u'\t' + name;
  }
  return lines;
}

// The name changes the program announces on the accessibility bus, as a screen reader hears them: it says it listens
// (the registry tells the program, whose bridge sends only what someone listens for), then takes the signals.
class NameChanges : public QObject {
  Q_OBJECT

 public:
  explicit NameChanges(const QString& busAddress)
      : m_bus(QDBusConnection::connectToBus(busAddress, QStringLiteral("name-changes"))) {
    const QDBusMessage registered =
        m_bus.call(QDBusMessage::createMethodCall(
                       QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("/org/a11y/atspi/registry"),
                       QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("RegisterEvent"))
                       << QStringLiteral("object:property-change:accessible-name"),
                   QDBus::Block, 2000);
    m_listening = registered.type() == QDBusMessage::ReplyMessage &&
                  m_bus.connect(QString(), QString(), QStringLiteral("org.a11y.atspi.Event.Object"),
                                QStringLiteral("PropertyChange"), this, SLOT(take(QDBusMessage)));
  }
  ~NameChanges() override { QDBusConnection::disconnectFromBus(QStringLiteral("name-changes")); }

  bool isListening() const { return m_listening; }
  // How many changes the object at `path` announced.
  int countFor(const QString& path) const { return int(m_paths.count(path)); }

 private slots:
  void take(const QDBusMessage& signal) {
    // Bounded, as anything a peer sends: a clock announced every second fills this within a minute.
    if (m_paths.size() >= 1000 || signal.arguments().size() < 4) return;
    // The signal names the object; the new name is read from it, as a screen reader reads it.
    if (signal.arguments().first().toString() == QLatin1String("accessible-name")) m_paths << signal.path();
  }

 private:
  QDBusConnection m_bus;
  bool m_listening = false;
  QStringList m_paths;
};

}  // namespace

class TestAccessibilityTree : public DesktopSuite {
  Q_OBJECT

 private slots:
  void theWayToASubmittedDayIsWalkedThroughTheTree() {
    // The sign-in's polls are held until the waiting screen has been read, however long reading takes. The program
    // gives up on each after its own ten seconds and asks again: enough are held for a minute of that.
    QVERIFY(stage().service.delayNext(QStringLiteral("/api/v1/auth/desktop/poll"), std::chrono::seconds(60), 6));
    QTemporaryDir home;
    DesktopProgram program(stage(), home.path());
    AccessibleTree& tree = stage().tree;
    const QString button = control::kButton;

    QVERIFY(screenReads(tree, QStringLiteral("welcome"),
                        {{QStringLiteral("Welcome to Vantrel"), kHeading},
                         {QStringLiteral("Sign in to your account"), button},
                         {QStringLiteral("Continue with SSO"), button},
                         {QStringLiteral("OR"), kLabel}}));
    QVERIFY(tree.press(QStringLiteral("Sign in to your account"), button));
    QVERIFY(screenReads(tree, QStringLiteral("sign-in waiting"),
                        {{QStringLiteral("Waiting for sign-in..."), kHeading},
                         {QStringLiteral("Copy code"), button},
                         {QStringLiteral("Copy address"), button},
                         {QStringLiteral("Cancel"), button}}));
    QVERIFY2(stage().service.clearScripts(), qPrintable(stage().service.errorString()));
    QVERIFY(screenReads(tree, QStringLiteral("signed in"),
                        {{QStringLiteral("Signed in!"), kHeading}, {QStringLiteral("Setting things up..."), kLabel}}));

    Expected onPermissions{{QStringLiteral("Allow access"), kHeading}, {QStringLiteral("Continue"), button}};
    for (const QString& title : control::kPermissions) onPermissions.append({u"Grant " + title, button});
    QVERIFY(screenReads(tree, QStringLiteral("permissions"), onPermissions));
    // Pressed through the tree, a card below the fold needs no scrolling to.
    for (const QString& title : control::kPermissions) {
      QVERIFY(tree.press(u"Grant " + title, button));
      QVERIFY2(tree.waitForInTree(title + u" granted", kLabel), qPrintable(tree.describe()));
    }
    QVERIFY(tree.press(QStringLiteral("Continue"), button));

    for (int page = 0; page < control::kIntroPages.size(); ++page) {
      const auto& [heading, next] = control::kIntroPages[page];
      QVERIFY(screenReads(tree, u"introduction page " + heading,
                          {{heading, kHeading},
                           {QStringLiteral("Step %1 of 3").arg(page + 1), kLabel},
                           {next, button},
                           {QStringLiteral("Skip intro"), button}}));
      QVERIFY(tree.press(next, button));
    }
    QVERIFY(screenReads(tree, QStringLiteral("all set"),
                        {{QStringLiteral("You're all set, Dana!"), kHeading},
                         {QStringLiteral("Start tracking"), button},
                         {QStringLiteral("Take another look around"), button}}));
    QVERIFY(tree.press(QStringLiteral("Start tracking"), button));
    QVERIFY(screenReads(tree, QStringLiteral("monitoring disclosure"),
                        {{QStringLiteral("What your employer monitors"), kHeading},
                         {QStringLiteral("Screenshots"), kLabel},
                         {QStringLiteral("I understand, continue"), button}}));
    QVERIFY(tree.press(QStringLiteral("I understand, continue"), button));

    QVERIFY(screenReads(tree, QStringLiteral("home"),
                        {{control::kStart, button},
                         {QStringLiteral("Settings"), button},
                         {control::kPicker, QStringLiteral("combo box")},
                         {QStringLiteral("No project selected"), kLabel},
                         {QStringLiteral("Ready to track"), kStatusBar},
                         {QStringLiteral("00:00:00"), kLabel},
                         {QStringLiteral("Today"), kLabel}}));
    QVERIFY(tree.press(QStringLiteral("Settings"), button));
    QVERIFY(screenReads(tree, QStringLiteral("settings"),
                        {{QStringLiteral("Settings"), kHeading},
                         {QStringLiteral("Back"), button},
                         {QStringLiteral("Log out"), button}}));
    QVERIFY(tree.press(QStringLiteral("Back"), button));

    QVERIFY(tree.press(control::kPicker, QStringLiteral("combo box")));
    QVERIFY(screenReads(tree, QStringLiteral("the open project list"),
                        {{QStringLiteral("Projects"), QStringLiteral("list")},
                         {control::kFirstProject, QStringLiteral("list item")},
                         {QStringLiteral("Search projects"), QStringLiteral("text")}}));
    QVERIFY2(listItemSelected(tree, control::kFirstProject, false), qPrintable(tree.describe()));
    QVERIFY(tree.press(control::kFirstProject, QStringLiteral("list item")));
    QVERIFY2(tree.waitForInTree(control::kFirstProject, kLabel), qPrintable(tree.describe()));
    QVERIFY(tree.press(control::kPicker, QStringLiteral("combo box")));
    QVERIFY2(listItemSelected(tree, control::kFirstProject, true), qPrintable(tree.describe()));
    QVERIFY(tree.press(control::kPicker, QStringLiteral("combo box")));

    QVERIFY(tree.press(control::kStart, button));
    QVERIFY(screenReads(
        tree, QStringLiteral("a running session"),
        {{QStringLiteral("Tracking \u00B7 Active"), kStatusBar}, {control::kPause, button}, {control::kStop, button}}));
    QVERIFY(tree.press(control::kPause, button));
    QVERIFY(screenReads(tree, QStringLiteral("a paused session"),
                        {{QStringLiteral("Paused \u00B7 On break"), kStatusBar}, {control::kResume, button}}));
    QVERIFY(tree.press(control::kStop, button));
    QVERIFY(screenReads(tree, QStringLiteral("day complete"),
                        {{QStringLiteral("Day Complete!"), kHeading},
                         {control::kSubmit, button},
                         {QStringLiteral("Resume session"), button}}));
    QVERIFY(tree.press(control::kSubmit, button));
    QVERIFY(stage().receivedTracking(QStringLiteral("submit")));
  }

  void theClockIsReadWhenAskedAndAnnouncedOnlyWhenItsMeaningChanges() {
    QTemporaryDir home;
    DesktopProgram program(stage(), home.path());
    DesktopWindow window(stage());
    QVERIFY2(window.find(), "the window never showed");
    QVERIFY(walkThroughOnboarding(window));
    QVERIFY(pickFirstProject(window));
    NameChanges changes(stage().bus.accessibilityAddress());
    QVERIFY2(changes.isListening(), "no listener on the accessibility bus");
    AccessibleTree& tree = stage().tree;
    const std::optional<AccessibleControl> clock = tree.waitForInTree(QStringLiteral("00:00:00"), kLabel);
    const std::optional<AccessibleControl> status = tree.waitForInTree(QStringLiteral("Ready to track"), kStatusBar);
    QVERIFY2(clock && status, qPrintable(tree.describe()));

    QVERIFY(tree.press(control::kStart, control::kButton));
    // The status is told, in its new words.
    QVERIFY(QTest::qWaitFor([&] { return changes.countFor(status->path) == 1; }, 10000));
    QCOMPARE(tree.nameOf(status->path), QStringLiteral("Tracking \u00B7 Active"));
    // Read when asked, the clock runs; it says nothing of itself while it does.
    const auto clockSays = [&] { return tree.nameOf(clock->path); };
    const QString early = clockSays();
    QVERIFY2(QTest::qWaitFor([&] { return clockSays() != early; }, 5000), qPrintable(early));
    const QString later = clockSays();
    QVERIFY2(QTest::qWaitFor([&] { return clockSays() != later; }, 5000), qPrintable(later));
    QCOMPARE(changes.countFor(clock->path), 0);

    // Paused, the clock holds: the status says so.
    QVERIFY(tree.press(control::kPause, control::kButton));
    QVERIFY(QTest::qWaitFor([&] { return changes.countFor(status->path) == 2; }, 10000));
    QCOMPARE(tree.nameOf(status->path), QStringLiteral("Paused \u00B7 On break"));
    QCOMPARE(changes.countFor(clock->path), 0);
  }

  void theScreenReadersLibraryReadsTheHomeScreenAlike() {
    QTemporaryDir home;
    DesktopProgram program(stage(), home.path());
    DesktopWindow window(stage());
    QVERIFY2(window.find(), "the window never showed");
    QVERIFY(walkThroughOnboarding(window));

    QStringList mine;
    QStringList theirs;
    // A home of the reader's own: the program's is not for another program to write in.
    QTemporaryDir readerHome;
    QProcessEnvironment environment = isolatedEnvironment(readerHome.path());
    // The accessibility bus itself, as a screen reader is given it; no session bus to ask it of.
    environment.insert(QStringLiteral("AT_SPI_BUS_ADDRESS"), stage().bus.accessibilityAddress());
    // The same tree twice in a row: the screen at rest.
    const bool alike = QTest::qWaitFor(
        [&] {
          mine = asLines(stage().tree.showing());
          QProcess reader;
          reader.setProcessEnvironment(environment);
          reader.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(PRINT_ACCESSIBLE_TREE_PATH)});
          if (!reader.waitForFinished(20000) || reader.exitCode() != 0) {
            qWarning("the script failed: %s", reader.readAllStandardError().constData());
            return false;
          }
          theirs = QString::fromUtf8(reader.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
          return theirs == mine;
        },
        30000);
    // The home screen's tree as a screen reader's user meets it, for whoever reads this test's output.
    for (const AccessibleControl& control : stage().tree.showing())
      qInfo("%s \"%s\" [%s]", qPrintable(control.role), qPrintable(control.name),
            qPrintable(control.states.join(u", ")));
    QVERIFY2(alike,
             qPrintable(
                 QStringLiteral("pyatspi reads:\n%1\nthe tree reads:\n%2").arg(theirs.join(u'\n'), mine.join(u'\n'))));
    for (const QString& line : {QStringLiteral("push button\tStart Timer"), QStringLiteral("combo box\tActive project"),
                                QStringLiteral("status bar\tReady to track"), QStringLiteral("label\t00:00:00")}) {
      QVERIFY2(theirs.contains(line), qPrintable(line));
    }
  }
};

QTEST_MAIN(TestAccessibilityTree)
#include "test_accessibility_tree.moc"
