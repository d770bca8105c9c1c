// GNOME's word on whether the user is active, from the real compositor: a headless mutter of the test's own, its
// idle monitor asked once a second as the app asks it, and a key pressed as the user would through mutter's remote
// desktop.
#include "gnome_desktop.h"
#include "gnome_idle_monitor.h"

#include <QDBusConnection>
#include <QElapsedTimer>
#include <QTest>

#include <memory>

namespace vantrel::test {
namespace {

const QString kAppConnection = QStringLiteral("app");
// The app's pace of questions.
constexpr int kQuestionMs = 1000;
// Longer than the monitor's window (input within 1.2 s of an answer), so that an answer after it tells no input.
constexpr int kQuietMs = 1600;
// A key press shows in the answer to the first question asked after it, taken at the next question; one spare.
constexpr int kQuestionsToTellInput = 3;

}  // namespace

class TestGnomeSession : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void cleanup();
  void cleanupTestCase();
  void idleUntilAKeyThenActiveThenIdleAgain();

 private:
  bool takeAtTheAppsPace();
  bool idleAfterAQuietSpell();
  bool activeWithinQuestions(int questions);

  std::unique_ptr<GnomeDesktop> m_desktop;
  std::unique_ptr<GnomeIdleMonitor> m_monitor;
  QElapsedTimer m_sinceTake;
};

void TestGnomeSession::initTestCase() {
  m_desktop = std::make_unique<GnomeDesktop>();
  QVERIFY2(m_desktop->isRunning(), qPrintable(m_desktop->whyNot()));
  QString whyNot;
  m_monitor = GnomeIdleMonitor::open(QDBusConnection::connectToBus(m_desktop->busAddress(), kAppConnection), &whyNot);
  QVERIFY2(m_monitor, qPrintable(whyNot));
  m_sinceTake.start();
}

void TestGnomeSession::cleanup() {
  if (QTest::currentTestFailed()) qInfo().noquote() << m_desktop->readableDiagnostics();
}

void TestGnomeSession::cleanupTestCase() {
  m_monitor.reset();
  QDBusConnection::disconnectFromBus(kAppConnection);
  m_desktop.reset();
}

void TestGnomeSession::idleUntilAKeyThenActiveThenIdleAgain() {
  QVERIFY(idleAfterAQuietSpell());

  // Input comes at any time between two questions: halfway, here.
  QTest::qWait(kQuestionMs / 2);
  QVERIFY2(m_desktop->pressKey(), qPrintable(m_desktop->readableDiagnostics()));
  QVERIFY(activeWithinQuestions(kQuestionsToTellInput));

  QVERIFY(idleAfterAQuietSpell());
  QVERIFY2(m_desktop->isRunning(), qPrintable(m_desktop->whyNot()));
}

// Takes the monitor's word a second after it was last taken, as the app's timer does; the event loop runs meanwhile
// and delivers the answer to the question the last take asked.
bool TestGnomeSession::takeAtTheAppsPace() {
  QTest::qWait(int(qMax<qint64>(0, kQuestionMs - m_sinceTake.elapsed())));
  m_sinceTake.start();
  return m_monitor->takeWasActive();
}

bool TestGnomeSession::idleAfterAQuietSpell() {
  QTest::qWait(kQuietMs);
  // This take tells of the question asked before the spell, whatever it was; the one it asks comes after it.
  takeAtTheAppsPace();
  return !takeAtTheAppsPace();
}

bool TestGnomeSession::activeWithinQuestions(int questions) {
  for (int question = 0; question < questions; ++question) {
    if (takeAtTheAppsPace()) return true;
  }
  return false;
}

}  // namespace vantrel::test

QTEST_GUILESS_MAIN(vantrel::test::TestGnomeSession)
#include "test_gnome_session.moc"
