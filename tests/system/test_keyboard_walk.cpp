// A working day with the keyboard alone, in the real program under a private X server against the local service:
// sign in, the onboarding, a project picked, start, pause, resume, end and submit, with real key presses through XTest
// and not one pointer event. Before each key the program's accessibility tree must say which control has the focus,
// as a screen reader would announce it.
#include "desktop_run.h"
#include "dev_service.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace vantrel;
using namespace vantrel::test;

namespace {

// The keyboard user's side of the window: what has the focus, and keys where it is.
class Keyboard {
 public:
  Keyboard(DesktopStage& stage, DesktopWindow& window) : m_x(stage.x), m_window(window) {}

  // Waits until the control named `name` shows, at rest, with the focus. False, with a warning naming what has it
  // instead, when it does not within 15 s.
  bool focusOn(const QString& name) {
    const QString focusedState = QStringLiteral("focused");
    if (!m_window.shows(name)) return false;
    if (m_window.tree().waitForState(name, {}, focusedState)) return true;
    QString focused;
    for (const AccessibleControl& control : m_window.tree().showing()) {
      if (control.states.contains(focusedState)) focused = control.name;
    }
    qWarning("\"%s\" never had the focus; \"%s\" has it", qPrintable(name), qPrintable(focused));
    return false;
  }

  // `key` (an X keysym name) pressed once, once `name` has the focus.
  bool press(const QString& key, const QString& name) { return focusOn(name) && m_x.pressKeys(key, 1); }

 private:
  XSession& m_x;
  DesktopWindow& m_window;
};

}  // namespace

class TestKeyboardWalk : public DesktopSuite {
  Q_OBJECT

 private slots:
  void signInToSubmitWithTheKeyboardAlone() {
    QTemporaryDir home;
    DesktopProgram program(stage(), home.path());
    DesktopWindow window(stage());
    QVERIFY2(window.find(), "the window never showed");
    Keyboard keys(stage(), window);

    // The window comes up with the keys in it, on the one thing to do.
    QVERIFY(keys.press(QStringLiteral("Return"), QStringLiteral("Sign in to your account")));
    // Approved at once; a few seconds on the signed-in screen, then the consents, the keys on Continue.
    QVERIFY(window.shows(QStringLiteral("Allow access"), {}, 20000));
    QVERIFY(keys.press(QStringLiteral("Tab"), QStringLiteral("Continue")));
    for (const QString& title : control::kPermissions) {
      // Each granted card gives the focus on to the next card's button.
      QVERIFY(keys.press(QStringLiteral("Return"), u"Grant " + title));
      QVERIFY(window.shows(title + u" granted"));
    }
    QVERIFY(keys.press(QStringLiteral("Return"), QStringLiteral("Continue")));

    for (const auto& [heading, next] : control::kIntroPages) {
      QVERIFY(window.shows(heading));
      QVERIFY(keys.press(QStringLiteral("KP_Enter"), next));
    }
    QVERIFY(keys.press(QStringLiteral("Return"), QStringLiteral("Start tracking")));
    QVERIFY(window.shows(QStringLiteral("What your employer monitors")));
    QVERIFY(keys.press(QStringLiteral("Return"), QStringLiteral("I understand, continue")));

    // Home, no project chosen yet: Start cannot be pressed, and the keys are on the project field.
    QVERIFY(window.shows(control::kStart, control::kButton));
    QVERIFY(keys.press(QStringLiteral("Return"), control::kPicker));
    // Open, the keys are in the search field; Down goes to the first project, Enter chooses it.
    QVERIFY(window.shows(control::kFirstProject));
    QVERIFY(keys.press(QStringLiteral("Down"), QStringLiteral("Search projects")));
    QVERIFY(keys.press(QStringLiteral("Return"), control::kFirstProject));
    // Chosen, the keys move on to Start.
    QVERIFY(keys.press(QStringLiteral("Return"), control::kStart));
    QVERIFY(stage().receivedTracking("start"));
    QVERIFY(keys.press(QStringLiteral("Return"), control::kPause));
    QVERIFY(stage().receivedTracking("pause"));
    QVERIFY(keys.press(QStringLiteral("Return"), control::kResume));
    QVERIFY(stage().receivedTracking("resume"));
    QVERIFY(keys.press(QStringLiteral("Tab"), control::kPause));
    QVERIFY(keys.press(QStringLiteral("Return"), control::kStop));
    QVERIFY(stage().receivedTracking("stop"));
    QVERIFY(keys.press(QStringLiteral("Return"), control::kSubmit));
    QVERIFY(stage().receivedTracking("submit"));

    QCOMPARE(stage().service.sessionCalls(), QStringList({"start", "pause", "resume", "stop", "submit"}));
    const QJsonArray timeLogs = stage().service.timeLogs();
    QCOMPARE(timeLogs.size(), 1);
    QCOMPARE(timeLogs.first().toObject()["project"].toObject()["name"].toString(), control::kFirstProject);
    QVERIFY(program.isRunning());
  }
};

QTEST_MAIN(TestKeyboardWalk)
#include "test_keyboard_walk.moc"
