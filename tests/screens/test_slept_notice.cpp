#include "await_task.h"
#include "screen_fixture.h"
#include "screens/action_row.h"
#include "screens/home_screen.h"
#include "screens/slept_notice.h"
#include "screens/widgets/app_button.h"
#include "screens/widgets/navigator.h"
#include "shared_dev_service.h"
#include "tracking/assigned_projects.h"
#include "tracking/tracker_provider.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

using namespace std::chrono_literals;
using namespace vantrel;
using namespace vantrel::test;

namespace {

constexpr int kWait = 10000;

}  // namespace

// The home screen after the machine slept through a running session: how long it slept, and the one Resume.
class TestSleptNotice : public DevServiceSuite {
  Q_OBJECT

  std::unique_ptr<AppFixture> m_app;
  std::unique_ptr<Navigator> m_navigator;

  HomeScreen* screen() const { return static_cast<HomeScreen*>(m_navigator->stack().first()); }
  SleptNotice* notice() const { return screen()->findChild<SleptNotice*>(QStringLiteral("sleptNotice")); }
  int resumeButtonsShown() const {
    int shown = 0;
    for (const AppButton* button : screen()->findChildren<AppButton*>()) {
      if (button->isVisibleTo(screen()) && button->text() == u"Resume") ++shown;
    }
    return shown;
  }

  void initTest() override {
    m_app = std::make_unique<AppFixture>(AppFixture::Options{.origin = service().origin(), .store = true});
    m_app->signIn(service().issueAccessToken());
    m_navigator = std::make_unique<Navigator>(m_app->context);
    QVERIFY(openHome(*m_navigator));
    m_app->context.projects.select(m_app->context.projects.projects().first());
  }
  void cleanupTest() override {
    m_navigator.reset();
    m_app.reset();
  }

 private slots:
  void afterTheSleepTheOneResumeHasTheFocus() {
    TrackerProvider& tracker = m_app->context.tracker;
    awaitTask(tracker.start());
    m_app->time.advance(90s);
    QVERIFY(!notice()->isVisibleTo(screen()));
    m_app->systemSleep.announce();
    QTRY_VERIFY_WITH_TIMEOUT(m_app->systemSleep.isReleased(), kWait);
    QVERIFY(!notice()->isVisibleTo(screen()));  // not before the wake
    m_app->time.sleepMachine(7h + 12min);
    m_app->systemSleep.wake();

    QVERIFY(notice()->isVisibleTo(screen()));
    QCOMPARE(notice()->findChild<QLabel*>(QStringLiteral("sleptNoticeTitle"))->text(),
             QStringLiteral("Your computer slept for 7 h 12 min"));
    QCOMPARE(resumeButtonsShown(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), screen()->actions()->resumeButton(), kWait);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QTRY_COMPARE_WITH_TIMEOUT(tracker.status(), TimerStatus::active, kWait);
    QVERIFY(!notice()->isVisibleTo(screen()));
  }

  void aSessionPausedByTheUserShowsNothing() {
    TrackerProvider& tracker = m_app->context.tracker;
    awaitTask(tracker.start());
    awaitTask(tracker.pause());
    m_app->systemSleep.announce();
    m_app->time.sleepMachine(3h);
    m_app->systemSleep.wake();
    QVERIFY(!notice()->isVisibleTo(screen()));
  }
};

QTEST_MAIN(TestSleptNotice)
#include "test_slept_notice.moc"
