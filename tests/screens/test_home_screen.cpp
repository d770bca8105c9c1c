#include "await_task.h"
#include "fake_native_side.h"
#include "screen_fixture.h"
#include "screens/action_row.h"
#include "screens/day_complete_card.h"
#include "screens/figure_card.h"
#include "screens/figures_row.h"
#include "screens/home_screen.h"
#include "screens/latest_screenshot_panel.h"
#include "screens/no_projects_notice.h"
#include "screens/project_picker.h"
#include "screens/recording_unavailable_notice.h"
#include "screens/screenshot_preview.h"
#include "screens/session_clock.h"
#include "screens/settings_screen.h"
#include "screens/status_indicator.h"
#include "screens/sync_progress_card.h"
#include "screens/welcome_screen.h"
#include "screens/widgets/app_button.h"
#include "screens/widgets/clamped_text.h"
#include "screens/widgets/message_bar.h"
#include "screens/widgets/navigator.h"
#include "screens/widgets/paragraph.h"
#include "screens/widgets/spinner.h"
#include "screens/widgets/theme.h"
#include "screens/widgets/thin_progress_bar.h"
#include "service_paths.h"
#include "shared_dev_service.h"
#include "tracking/offline_session_store.h"
#include "tracking/sync_manager.h"
#include "tracking/tracker_provider.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace std::chrono_literals;
using namespace vantrel;
using namespace vantrel::test;

namespace {

constexpr int kWait = 10000;

const QString kDash = QStringLiteral("\u2014");
const QStringList kSeedNames{"Website Redesign", "Mobile App", "Internal Tools", "Client Onboarding"};

enum class ProjectSource { Seed, Empty, Fails };
enum class Closing { Field, Outside, Escape, Choice };
enum class StartOutcome { Fails, Unended, Starts };

// The home screen of a signed-in user against the local service, in the window's home shape.
struct Home {
  explicit Home(DevService& service) : app({.origin = service.origin(), .store = true}) {
    app.signIn(service.issueAccessToken());
  }

  HomeScreen* screen() const { return static_cast<HomeScreen*>(navigator.stack().first()); }
  TrackerProvider& tracker() const { return app.context.tracker; }
  AssignedProjects& projects() const { return app.context.projects; }
  SessionSampler& sampler() const { return app.context.sampler; }
  UnendedSession& unended() const { return app.context.unended; }
  ProjectPicker* picker() const { return screen()->picker(); }
  ActionRow* actions() const { return screen()->actions(); }
  bool shows(const QWidget* part) const { return part->isVisibleTo(screen()); }
  QString message() const {
    const MessageBar* bar = navigator.messageBar();
    return bar->isVisible() ? bar->text() : QString();
  }

  QStringList listedNames() const {
    QStringList names;
    for (QWidget* row : picker()->rows()) names << row->findChild<ClampedText*>()->text();
    return names;
  }
  QWidget* rowNamed(const QString& name) const {
    for (QWidget* row : picker()->rows()) {
      if (row->findChild<ClampedText*>()->text() == name) return row;
    }
    return nullptr;
  }
  // Through the drop-down, as a user picks one.
  void choose(const QString& name) {
    if (!picker()->isOpen()) tap(picker());
    QWidget* row = rowNamed(name);
    QVERIFY2(row, qPrintable(name));
    tap(row);
  }

  ScreenFixture app;
  Navigator navigator{app.context};
};

// Counts the layout passes asked for anywhere in the application while it lives.
class LayoutRequests : public QObject {
 public:
  LayoutRequests() { qApp->installEventFilter(this); }
  ~LayoutRequests() override { qApp->removeEventFilter(this); }
  int count = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::LayoutRequest) ++count;
    return QObject::eventFilter(watched, event);
  }
};

QJsonObject project(const QString& id, const QJsonValue& name) {
  QJsonObject object{{"id", id}, {"status", "active"}};
  if (!name.isUndefined()) object["name"] = name;
  return object;
}

}  // namespace

Q_DECLARE_METATYPE(ProjectSource)
Q_DECLARE_METATYPE(Closing)
Q_DECLARE_METATYPE(StartOutcome)
Q_DECLARE_METATYPE(vantrel::TimerStatus)

class TestHomeScreen : public DevServiceSuite {
  Q_OBJECT

  std::unique_ptr<Home> m_home;

  void initTest() override {
    applyTheme();
    m_home = std::make_unique<Home>(service());
  }
  void cleanupTest() override { m_home.reset(); }

 private slots:
  // The window grows only once the screen is on display, and the list is asked for then, not before; it takes the
  // first shape back as the screen leaves (a log-out), before the next screen is laid out.
  void theWindowTakesTheHomeShapeAfterTheFirstFrame() {
    const auto lockedAt = [](const QString& size) {
      return QStringList{"resizable",   "min 360x100", "max 360x4000", "size " + size,
                         "min " + size, "max " + size, "notResizable"};
    };
    Home& home = *m_home;
    home.navigator.clearAndShow<HomeScreen>(Transition::None);
    QVERIFY(home.app.windowControl.calls.isEmpty());
    QVERIFY(openHome(home.navigator));
    QCOMPARE(home.app.windowControl.calls, lockedAt("360x700"));
    QCOMPARE(int(service().journal(kProjects).size()), 1);

    home.app.windowControl.calls.clear();
    home.navigator.clearAndShow<WelcomeScreen>(Transition::FadeIn);
    QCOMPARE(home.app.windowControl.calls, lockedAt("360x600"));
  }

  void anEmptyListLeavesNothingToStart() {
    Home& home = *m_home;
    QVERIFY(service().setProjects(QJsonArray()));
    QVERIFY(openHome(home.navigator));

    HomeScreen* screen = home.screen();
    QCOMPARE(screen->statusIndicator()->text(), QStringLiteral("Ready to track"));
    QCOMPARE(screen->statusIndicator()->textColor(), Theme::kSecondaryText);
    QCOMPARE(screen->clock()->text(), QStringLiteral("00:00:00"));
    QCOMPARE(screen->clock()->color(), QColor(0xFF, 0xFF, 0xFF, 0x2E));
    QCOMPARE(screen->statusLine()->text(), QStringLiteral("Start your session"));
    QVERIFY(home.shows(screen->noProjectsNotice()));
    QVERIFY(!home.shows(screen->screenshotPanel()));
    QCOMPARE(home.picker()->nameText()->text(), QStringLiteral("No project selected"));
    QCOMPARE(home.picker()->nameText()->color(), Theme::kDimText);
    AppButton* start = home.actions()->startButton();
    QVERIFY(home.shows(start));
    QVERIFY(!start->acceptsTaps());
    tap(start);
    QCOMPARE(int(service().journal(kStart).size()), 0);
  }

  // What the open drop-down lists for what the service gave and the search typed.
  void theDropDownShowsTheListAsSearched_data() {
    QTest::addColumn<ProjectSource>("source");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QString>("message");

    QTest::newRow("every project") << ProjectSource::Seed << "" << kSeedNames << "";
    QTest::newRow("only spaces") << ProjectSource::Seed << "   " << kSeedNames << "";
    QTest::newRow("part of a name, any case") << ProjectSource::Seed << "aPP" << QStringList{"Mobile App"} << "";
    QTest::newRow("shared by several") << ProjectSource::Seed << "in"
                                       << QStringList{"Internal Tools", "Client Onboarding"} << "";
    QTest::newRow("no match") << ProjectSource::Seed << "zzz" << QStringList() << "No projects found";
    QTest::newRow("none assigned") << ProjectSource::Empty << "" << QStringList() << "No projects found";
    QTest::newRow("service fails, nothing kept")
        << ProjectSource::Fails << "" << QStringList() << "Could not load projects";
  }

  void theDropDownShowsTheListAsSearched() {
    QFETCH(ProjectSource, source);
    QFETCH(QString, typed);
    QFETCH(QStringList, listed);
    QFETCH(QString, message);
    Home& home = *m_home;
    if (source == ProjectSource::Empty) QVERIFY(service().setProjects(QJsonArray()));
    if (source == ProjectSource::Fails) QVERIFY(service().failNext(kProjects, 500, QStringLiteral("Store down")));
    QVERIFY(openHome(home.navigator));
    // Only a list that arrived empty says no project is assigned; one that failed to arrive says nothing of it.
    QCOMPARE(home.shows(home.screen()->noProjectsNotice()), source == ProjectSource::Empty);

    ProjectPicker* picker = home.picker();
    QVERIFY(!home.shows(picker->dropDown()));
    tap(picker);
    QVERIFY(picker->isOpen());
    QVERIFY(picker->dropDown()->isVisible());
    QTest::keyClicks(picker->searchField(), typed);

    QCOMPARE(home.listedNames(), listed);
    QCOMPARE(picker->messageLabel()->isVisible() ? picker->messageLabel()->text() : QString(), message);
    QVERIFY(!picker->spinner()->isVisible());
    // Open over the screen, whole: below the field and inside the window.
    const QRect dropDown(picker->dropDown()->mapTo(home.screen(), QPoint(0, 0)), picker->dropDown()->size());
    QVERIFY(dropDown.top() >= picker->geometry().bottom());
    QVERIFY(home.screen()->rect().contains(dropDown));
    QVERIFY(picker->dropDown()->height() <= ProjectPicker::kListMaxHeight + 80);
  }

  // The list is asked for when the screen opens; until it arrives the open drop-down spins.
  void theDropDownSpinsWhileTheListIsOnItsWay() {
    Home& home = *m_home;
    QVERIFY(service().delayNext(kProjects, 500ms));
    home.navigator.clearAndShow<HomeScreen>(Transition::None);
    home.navigator.resize(HomeScreen::kWindowSize);
    home.navigator.show();
    QTRY_VERIFY_WITH_TIMEOUT(home.projects().isLoading(), kWait);
    tap(home.picker());
    QVERIFY(home.picker()->spinner()->isVisible());
    QVERIFY(home.picker()->rows().isEmpty());
    QVERIFY(!home.picker()->messageLabel()->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(home.listedNames(), kSeedNames, kWait);
    QVERIFY(!home.picker()->spinner()->isVisible());
  }

  // However the drop-down closes, the search goes with it, in the field and in the controller; only a choice
  // changes the project, and moves the focus on to Start, the next step.
  void closingTheDropDownClearsTheSearch_data() {
    QTest::addColumn<Closing>("closing");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("focus");
    QTest::newRow("tap on the field") << Closing::Field << "Website Redesign"
                                      << "projectPicker";
    QTest::newRow("tap outside") << Closing::Outside << "Website Redesign"
                                 << "projectPicker";
    QTest::newRow("escape") << Closing::Escape << "Website Redesign"
                            << "projectPicker";
    QTest::newRow("a project chosen") << Closing::Choice << "Mobile App"
                                      << "startTimerButton";
  }

  void closingTheDropDownClearsTheSearch() {
    QFETCH(Closing, closing);
    QFETCH(QString, selected);
    QFETCH(QString, focus);
    Home& home = *m_home;
    QVERIFY(openHome(home.navigator));
    home.choose(QStringLiteral("Website Redesign"));
    ProjectPicker* picker = home.picker();

    tap(picker);
    QTRY_COMPARE_WITH_TIMEOUT(picker->arrowRotation(), 180.0, kWait);
    QTest::keyClicks(picker->searchField(), QStringLiteral("mob"));
    QCOMPARE(home.listedNames(), QStringList{"Mobile App"});
    switch (closing) {
      case Closing::Field:
        tap(picker);
        break;
      case Closing::Outside: {
        QWidget* figures = home.screen()->figures();
        const QPoint below = figures->mapTo(home.screen(), figures->rect().center());
        QWidget* under = home.screen()->childAt(below);
        // The tap lands on what covers the screen while the list is open, not on the figures.
        QCOMPARE(under ? under->objectName() : QString(), QStringLiteral("projectPickerScrim"));
        QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFrom(home.screen(), below));
        break;
      }
      case Closing::Escape:
        QTest::keyClick(picker->searchField(), Qt::Key_Escape);
        break;
      case Closing::Choice:
        tap(home.rowNamed(QStringLiteral("Mobile App")));
        break;
    }

    QVERIFY(!picker->isOpen());
    QVERIFY(!picker->dropDown()->isVisible());
    // The focus the search field had is not left to the next control in the tab order.
    QVERIFY(QApplication::focusWidget());
    QCOMPARE(QApplication::focusWidget()->objectName(), focus);
    QVERIFY(picker->searchField()->text().isEmpty());
    QCOMPARE(home.picker()->nameText()->text(), selected);
    QTRY_COMPARE_WITH_TIMEOUT(picker->arrowRotation(), 0.0, kWait);
    tap(picker);
    QCOMPARE(home.listedNames(), kSeedNames);
  }

  void theSelectedProjectIsMarkedInTheList() {
    Home& home = *m_home;
    QVERIFY(openHome(home.navigator));
    home.choose(QStringLiteral("Internal Tools"));
    tap(home.picker());
    for (QWidget* row : home.picker()->rows()) {
      const bool chosen = row->findChild<ClampedText*>()->text() == QStringLiteral("Internal Tools");
      QCOMPARE(row->findChild<QLabel*>(QStringLiteral("projectRowCheck"))->isVisible(), chosen);
    }
  }

  // Names come from the service: a long one is cut to two lines, a missing one shows as a dash.
  void namesFitTheirPlace() {
    Home& home = *m_home;
    const QString longName = QStringLiteral(
        "Quarterly customer research synthesis and roadmap alignment for the "
        "enterprise analytics platform relaunch");
    QVERIFY(service().setProjects({project("1b6f4c1e-2a57-4d0e-9a1c-5e3f7d2b8c41", longName),
                                   project("2b6f4c1e-2a57-4d0e-9a1c-5e3f7d2b8c42", QJsonValue::Undefined)}));
    QVERIFY(openHome(home.navigator));
    home.choose(longName);

    ClampedText* fieldName = home.picker()->nameText();
    const QStringList field = fieldName->visibleLines();
    QCOMPARE(field.size(), 2);
    QVERIFY2(field.last().endsWith(u'\u2026'), qPrintable(field.last()));
    // The field grows to show both lines.
    QTRY_VERIFY_WITH_TIMEOUT(fieldName->height() >= fieldName->heightForWidth(fieldName->width()), kWait);
    tap(home.picker());
    QCOMPARE(home.listedNames(), (QStringList{longName, kDash}));
    const QStringList row = home.picker()->rows().first()->findChild<ClampedText*>()->visibleLines();
    QCOMPARE(row.size(), 2);
    QVERIFY(row.last().endsWith(u'\u2026'));
  }

  void aWholeSessionOnTheScreen() {
    Home& home = *m_home;
    QVERIFY(openHome(home.navigator));
    HomeScreen* screen = home.screen();
    AppButton* start = home.actions()->startButton();
    QVERIFY(!start->acceptsTaps());
    home.choose(QStringLiteral("Website Redesign"));
    QCOMPARE(home.picker()->nameText()->text(), QStringLiteral("Website Redesign"));
    QVERIFY(start->acceptsTaps());

    // Starting: the spinner until the service has answered.
    QVERIFY(service().delayNext(kStart, 300ms));
    tap(start);
    QVERIFY(start->isLoading());
    QVERIFY(!start->acceptsTaps());
    tap(start);  // a second tap while it spins starts nothing more
    QTRY_VERIFY_WITH_TIMEOUT(!home.tracker().isStarting(), kWait);
    QVERIFY(!start->isLoading());
    QCOMPARE(int(service().journal(kStart).size()), 1);

    // Active.
    QCOMPARE(screen->statusIndicator()->text(), QStringLiteral("Tracking \u00B7 Active"));
    QCOMPARE(screen->statusIndicator()->dotColor(), Theme::kStatusGreen);
    QCOMPARE(screen->statusIndicator()->textColor(), Theme::kStatusGreen);
    QCOMPARE(screen->clock()->color(), Theme::kText);
    QCOMPARE(screen->clock()->text(), QStringLiteral("00:00:00"));
    QVERIFY(home.app.time.waitUntilAnswered());
    home.app.time.advance(65s);
    QCOMPARE(screen->clock()->text(), QStringLiteral("00:01:05"));
    QVERIFY(screen->statusLine()->text().startsWith(QStringLiteral("Started at ")));
    QCOMPARE(screen->statusLine()->text(), home.tracker().statusLine());
    QVERIFY(home.shows(screen->screenshotPanel()));
    QCOMPARE(screen->screenshotPanel()->ageText(), kDash);
    QVERIFY(!home.shows(screen->noProjectsNotice()));
    QVERIFY(!home.shows(start));
    QVERIFY(home.shows(home.actions()->pauseButton()));
    QVERIFY(home.shows(home.actions()->stopButton()));
    QCOMPARE(screen->figures()->todayText(), QStringLiteral("0h 01m"));

    // Paused: the clock stands, in amber.
    tap(home.actions()->pauseButton());
    QCOMPARE(home.tracker().status(), TimerStatus::paused);
    QCOMPARE(screen->statusIndicator()->text(), QStringLiteral("Paused \u00B7 On break"));
    QCOMPARE(screen->statusIndicator()->dotColor(), Theme::kAmber);
    QCOMPARE(screen->statusLine()->text(), QStringLiteral("Timer paused"));
    QCOMPARE(screen->clock()->color(), Theme::kAmber);
    QCOMPARE(screen->screenshotPanel()->ageText(), kDash);
    QVERIFY(home.app.time.waitUntilAnswered());
    home.app.time.advance(10min);
    QCOMPARE(screen->clock()->text(), QStringLiteral("00:01:05"));
    QVERIFY(!home.shows(home.actions()->pauseButton()));
    QVERIFY(home.shows(home.actions()->resumeButton()));
    QVERIFY(home.shows(home.actions()->stopButton()));

    // Resumed, then stopped.
    tap(home.actions()->resumeButton());
    QCOMPARE(home.tracker().status(), TimerStatus::active);
    QCOMPARE(screen->clock()->color(), Theme::kText);
    QVERIFY(home.app.time.waitUntilAnswered());
    home.app.time.advance(10s);
    QCOMPARE(screen->clock()->text(), QStringLiteral("00:01:15"));
    tap(home.actions()->stopButton());
    QCOMPARE(home.tracker().status(), TimerStatus::completed);
    QVERIFY(home.shows(screen->dayComplete()));
    QVERIFY(!home.shows(screen->actions()));
    QVERIFY(!home.shows(screen->clock()));
    QCOMPARE(screen->dayComplete()->totalTime()->value(), home.tracker().lastSessionText());
    QCOMPARE(screen->dayComplete()->totalTime()->value(), QStringLiteral("0h 01m"));
    QCOMPARE(screen->dayComplete()->screenshots()->value(), QString::number(home.sampler().screenshots().size()));
    QCOMPARE(screen->figures()->todayText(), QStringLiteral("0h 01m"));

    // The timesheet goes in and the screen is ready for the next session.
    tap(screen->dayComplete()->submitButton());
    QCOMPARE(home.tracker().status(), TimerStatus::idle);
    QVERIFY(!home.shows(screen->dayComplete()));
    QVERIFY(home.shows(start));
    QVERIFY(start->acceptsTaps());
    QTRY_COMPARE_WITH_TIMEOUT(int(service().journal(QStringLiteral("/api/v1/me/tracking/submit")).size()), 1, kWait);
  }

  // The clock moves every second all day: each second repaints it and lays out nothing.
  void aRunningClockOnlyRepaints() {
    Home& home = *m_home;
    QVERIFY(openHome(home.navigator));
    home.choose(QStringLiteral("Website Redesign"));
    tap(home.actions()->startButton());
    QTRY_VERIFY_WITH_TIMEOUT(!home.tracker().isStarting(), kWait);
    QTest::qWait(50);

    const LayoutRequests layouts;
    for (int second = 1; second <= 5; ++second) {
      home.app.time.advance(1s);
      QCoreApplication::processEvents();
    }
    QCOMPARE(home.screen()->clock()->text(), QStringLiteral("00:00:05"));
    QCOMPARE(layouts.count, 0);
  }

  // A window hidden or minimised draws nothing: the session's seconds go by without a render, and the clock is
  // right again the moment the window is back.
  void aWindowOutOfSightRendersWhenItIsBack_data() {
    QTest::addColumn<bool>("minimised");
    QTest::newRow("hidden") << false;
    QTest::newRow("minimised") << true;
  }

  void aWindowOutOfSightRendersWhenItIsBack() {
    QFETCH(bool, minimised);
    Home& home = *m_home;
    QVERIFY(openHome(home.navigator));
    home.choose(QStringLiteral("Website Redesign"));
    tap(home.actions()->startButton());
    QTRY_VERIFY_WITH_TIMEOUT(!home.tracker().isStarting(), kWait);

    QWidget* window = home.screen()->window();
    if (minimised) {
      window->showMinimized();
    } else {
      window->hide();
    }
    for (int second = 1; second <= 5; ++second) {
      home.app.time.advance(1s);
      QCoreApplication::processEvents();
    }
    QCOMPARE(home.screen()->clock()->text(), QStringLiteral("00:00:00"));

    window->showNormal();
    QTRY_COMPARE_WITH_TIMEOUT(home.screen()->clock()->text(), QStringLiteral("00:00:05"), kWait);
    home.app.time.advance(1s);
    QCOMPARE(home.screen()->clock()->text(), QStringLiteral("00:00:06"));
  }

  void theEndedSessionCanBeTakenUpAgain() {
    Home& home = *m_home;
    QVERIFY(openHome(home.navigator));
    home.choose(QStringLiteral("Mobile App"));
    tap(home.actions()->startButton());
    QTRY_COMPARE_WITH_TIMEOUT(home.tracker().status(), TimerStatus::active, kWait);
    QTRY_VERIFY_WITH_TIMEOUT(!home.tracker().isStarting(), kWait);
    home.app.time.advance(20min);
    tap(home.actions()->stopButton());
    QVERIFY(home.shows(home.screen()->dayComplete()));

    tap(home.screen()->dayComplete()->playButton());
    QCOMPARE(home.tracker().status(), TimerStatus::active);
    QVERIFY(!home.shows(home.screen()->dayComplete()));
    QCOMPARE(home.screen()->clock()->text(), QStringLiteral("00:20:00"));
    QVERIFY(home.shows(home.actions()->pauseButton()));
  }

  // A failed start says why in the message bar, every time it fails; a start that works, or that met a session
  // still open on the service (its banner's business), says nothing.
  void startOutcomesInTheMessageBar_data() {
    QTest::addColumn<QList<StartOutcome>>("outcomes");
    QTest::addColumn<QStringList>("messages");
    const QString failed = QStringLiteral("Could not start tracking");
    QTest::newRow("fails") << QList<StartOutcome>{StartOutcome::Fails} << QStringList{failed};
    QTest::newRow("fails twice alike") << QList<StartOutcome>{StartOutcome::Fails, StartOutcome::Fails}
                                       << QStringList{failed, failed};
    QTest::newRow("fails, then starts") << QList<StartOutcome>{StartOutcome::Fails, StartOutcome::Starts}
                                        << QStringList{failed, ""};
    QTest::newRow("a session still open") << QList<StartOutcome>{StartOutcome::Unended} << QStringList{""};
  }

  void startOutcomesInTheMessageBar() {
    QFETCH(QList<StartOutcome>, outcomes);
    QFETCH(QStringList, messages);
    Home& home = *m_home;
    QVERIFY(openHome(home.navigator));
    home.choose(QStringLiteral("Website Redesign"));

    for (int i = 0; i < outcomes.size(); ++i) {
      switch (outcomes[i]) {
        case StartOutcome::Fails:
          QVERIFY(service().failNext(kStart, 500, QStringLiteral("Time log store down")));
          break;
        case StartOutcome::Unended:
          QVERIFY(service().failNext(
              kStart, 409,
              QStringLiteral("You already have an active timer (time log 0b6f4c1e-2a57-4d0e-9a1c-5e3f7d2b8c40). "
                             "Stop it before starting a new one.")));
          break;
        case StartOutcome::Starts:
          break;
      }
      home.navigator.messageBar()->dismiss();
      tap(home.actions()->startButton());
      QVERIFY(home.tracker().isStarting());
      QTRY_VERIFY_WITH_TIMEOUT(!home.tracker().isStarting(), kWait);
      QTRY_COMPARE_WITH_TIMEOUT(home.message(), messages[i], kWait);
      QTest::qWait(20);  // nothing else arrives after it
      QCOMPARE(home.message(), messages[i]);
    }
  }

  // A start refused for a session still open shows the banner in any status; each of its controls hides it and does
  // what it names.
  void theUnendedSessionBanner_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<TimerStatus>("status");
    QTest::addColumn<QStringList>("calls");
    QTest::newRow("close") << "unendedSessionCloseButton" << TimerStatus::idle << QStringList{"start"};
    QTest::newRow("resume") << "unendedResumeButton" << TimerStatus::active << QStringList{"start", "resume"};
    QTest::newRow("end and start new") << "unendedEndButton" << TimerStatus::active
                                       << QStringList{"start", "stop", "start"};
  }

  void theUnendedSessionBanner() {
    QFETCH(QString, control);
    QFETCH(TimerStatus, status);
    QFETCH(QStringList, calls);
    Home& home = *m_home;
    QVERIFY(openHome(home.navigator));
    home.choose(QStringLiteral("Website Redesign"));
    QVERIFY(service().failNext(kStart, 409, QStringLiteral("You already have an active timer")));
    QWidget* banner = home.screen()->findChild<QWidget*>("unendedSessionBanner");
    QVERIFY(!home.shows(banner));

    tap(home.actions()->startButton());
    QTRY_VERIFY_WITH_TIMEOUT(home.shows(banner), kWait);
    QCOMPARE(home.tracker().status(), TimerStatus::idle);
    tap(home.screen()->findChild<QWidget*>(control));

    QVERIFY(!home.shows(banner));
    QTRY_COMPARE_WITH_TIMEOUT(home.tracker().status(), status, kWait);
    QTRY_VERIFY_WITH_TIMEOUT(!home.unended().isBusy() && !home.tracker().isStarting(), kWait);
    QCOMPARE(service().sessionCalls(), calls);
  }

  // A session the app never ended (killed an hour after its start) is offered as the screen opens, before any start,
  // with its project and start; each control does what it names.
  void aSessionLeftOpenIsOfferedAsTheScreenOpens_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<TimerStatus>("status");
    QTest::addColumn<QStringList>("calls");
    QTest::newRow("close") << "unendedSessionCloseButton" << TimerStatus::idle << QStringList{};
    QTest::newRow("resume") << "unendedResumeButton" << TimerStatus::active << QStringList{"resume"};
    QTest::newRow("end") << "unendedEndButton" << TimerStatus::completed << QStringList{"stop"};
  }

  void aSessionLeftOpenIsOfferedAsTheScreenOpens() {
    QFETCH(QString, control);
    QFETCH(TimerStatus, status);
    QFETCH(QStringList, calls);
    Home& home = *m_home;
    home.app.keepLiveSession({.timeLogId = QStringLiteral("c0ffee00-0000-4000-8000-000000000001"),
                              .projectId = QStringLiteral("3f1d2c4b-8a6e-4b1f-9c2d-7e5a0b3c9d11"),
                              .projectName = QStringLiteral("Website Redesign"),
                              .startedAt = home.app.time.now().addSecs(-3600),
                              .elapsedSeconds = 3600,
                              .savedAt = home.app.time.now()});

    QVERIFY(openHome(home.navigator));

    QWidget* banner = home.screen()->findChild<QWidget*>("unendedSessionBanner");
    QVERIFY(home.shows(banner));
    const QString text = banner->findChild<Paragraph*>("unendedSessionText")->text();
    QVERIFY2(text.startsWith(u"Your session on Website Redesign, started at ") &&
                 text.endsWith(u", was not ended. Resume it, or end it."),
             qPrintable(text));
    QCOMPARE(banner->findChild<AppButton*>("unendedEndButton")->text(), QStringLiteral("End"));
    tap(home.screen()->findChild<QWidget*>(control));

    QVERIFY(!home.shows(banner));
    QTRY_COMPARE_WITH_TIMEOUT(home.tracker().status(), status, kWait);
    QTRY_COMPARE_WITH_TIMEOUT(service().sessionCalls(), calls, kWait);
    QVERIFY(!home.unended().isBusy());
    // Ended, it is the day's last session: its hour is there to submit.
    QCOMPARE(home.shows(home.screen()->findChild<QWidget*>("dayCompleteCard")), status == TimerStatus::completed);
  }

  // The answer arrives after the user has moved on to another screen: it is not reported there.
  void aStartThatEndsUnderAnotherScreenSaysNothing() {
    Home& home = *m_home;
    QVERIFY(openHome(home.navigator));
    home.choose(QStringLiteral("Website Redesign"));
    DevService::Answer slowFailure;
    slowFailure.status = 500;
    slowFailure.delay = 300ms;
    QVERIFY(service().script(kStart, slowFailure));
    tap(home.actions()->startButton());
    QVERIFY(home.tracker().isStarting());
    tap(home.screen()->findChild<AppButton*>(QStringLiteral("homeSettingsButton")));
    QVERIFY(home.navigator.isOnTop<SettingsScreen>());
    QTRY_VERIFY_WITH_TIMEOUT(!home.tracker().isStarting(), kWait);
    QCOMPARE(home.tracker().state(), ViewState::Error);
    QTest::qWait(20);
    QCOMPARE(home.message(), QString());
  }

  // A capture is a whole screen, and one arrives every few minutes: it is decoded at the frame's size, and read
  // again only when another file is named.
  void theScreenshotIsDecodedSmallAndOnlyOnce() {
    QTemporaryDir folder;
    const QString first = folder.filePath(QStringLiteral("first.png"));
    const QString second = folder.filePath(QStringLiteral("second.png"));
    QImage capture(2880, 1800, QImage::Format_RGB32);
    capture.fill(Qt::darkCyan);
    QVERIFY(capture.save(first));
    QVERIFY(capture.save(second));
    ScreenshotPreview preview;
    preview.resize(320, ScreenshotPreview::kHeight);

    preview.setPath(first);
    QVERIFY(preview.hasPicture());
    const QSize decoded = preview.pictureSize();
    const qreal ratio = preview.devicePixelRatioF();
    QVERIFY2(decoded.width() <= qRound(320 * ratio) && decoded.height() <= qRound(ScreenshotPreview::kHeight * ratio),
             qPrintable(QStringLiteral("%1x%2").arg(decoded.width()).arg(decoded.height())));
    QCOMPARE(decoded.height(), qRound(ScreenshotPreview::kHeight * ratio));
    QVERIFY(qAbs(decoded.width() * 1800 - decoded.height() * 2880) <= 2880);  // the shape kept

    QVERIFY(QFile::remove(first));
    preview.setPath(first);
    QVERIFY(preview.hasPicture());
    preview.setPath(second);
    QVERIFY(preview.hasPicture());
    preview.setPath(first);
    QVERIFY(!preview.hasPicture());
    preview.setPath(second);
    preview.setPath(std::nullopt);
    QVERIFY(!preview.hasPicture());
  }

  // Work kept offline earlier is replayed once the screen is up: the card shows between the divider and the centre
  // for as long as the replay runs, saying where it stands (a session without screenshots: "Preparing upload…" over a
  // sweeping bar throughout), and goes, its sweep stopped, when the replay ends.
  void theSyncCardShowsWhileOfflineWorkIsReplayed() {
    Home& home = *m_home;
    OfflineSessionStore store(home.app.storage, home.app.time);
    SessionRecord record;
    record.localId = QStringLiteral("local_1700000000000000");
    record.projectId = QStringLiteral("3f1d2c4b-8a6e-4b1f-9c2d-7e5a0b3c9d11");
    record.startedAt = home.app.time.now().addSecs(-7200);
    record.endedAt = home.app.time.now().addSecs(-3600);
    record.elapsedSeconds = 3600;
    awaitTask(store.upsert(record));
    // Long enough to look at the card while the replay waits for its time log.
    QVERIFY(service().delayNext(kStart, 300ms));

    home.navigator.clearAndShow<HomeScreen>(Transition::None);
    HomeScreen* screen = home.screen();
    QWidget* slot = screen->findChild<QWidget*>(QStringLiteral("syncProgressSlot"));
    SyncProgressCard* card = screen->syncProgress();
    QStringList shown;
    connect(&home.app.context.sync, &SyncManager::changed, card, [&] {
      if (slot->isVisibleTo(screen)) {
        shown << card->detail() + (card->bar()->isIndeterminate() ? QStringLiteral(" (sweeping)") : QString());
      }
    });
    QVERIFY(!home.shows(slot));
    QVERIFY(openHome(home.navigator));

    QTRY_VERIFY_WITH_TIMEOUT(home.app.context.sync.isSyncing(), kWait);
    QVERIFY(home.shows(slot));
    QCOMPARE(card->title(), QStringLiteral("Syncing offline work"));
    QVERIFY(card->bar()->isAnimating());
    QVERIFY(slot->geometry().top() > screen->picker()->geometry().bottom());
    QVERIFY(slot->geometry().bottom() < screen->findChild<QWidget*>(QStringLiteral("sessionArea"))->geometry().top());

    QTRY_VERIFY_WITH_TIMEOUT(!home.app.context.sync.isSyncing(), kWait);
    QVERIFY(!home.shows(slot));
    QVERIFY(!card->bar()->isAnimating());
    QVERIFY(!shown.isEmpty());
    shown.removeDuplicates();
    QCOMPARE(shown, QStringList{QStringLiteral("Session 1 of 1 \u00B7 Preparing upload\u2026 (sweeping)")});
    QCOMPARE(service().sessionCalls(), (QStringList{"start", "stop"}));
  }

  void settingsOpensAndComesBack() {
    Home& home = *m_home;
    QVERIFY(openHome(home.navigator));
    tap(home.screen()->findChild<AppButton*>(QStringLiteral("homeSettingsButton")));
    auto* settings = qobject_cast<SettingsScreen*>(home.navigator.top());
    QVERIFY(settings);
    QCOMPARE(settings->findChild<QLabel*>(QStringLiteral("settingsTitle"))->text(), QStringLiteral("Settings"));
    home.navigator.finishTransition();
    tap(settings->backButton());
    QVERIFY(home.navigator.isOnTop<HomeScreen>());
    QCOMPARE(home.navigator.depth(), 1);
  }

  void aSessionThatCannotRecordSaysSoAndStillTracks() {
    Home& home = *m_home;
    FakeNativeSide native(home.app.messenger);
    native.listenError = channels::ChannelError{"unavailable", "no X11 display", {}};
    native.captureError = native.listenError;
    QVERIFY(openHome(home.navigator));
    QVERIFY(!home.shows(home.screen()->recordingUnavailableNotice()));
    home.choose(kSeedNames.first());
    tap(home.actions()->findChild<AppButton*>(QStringLiteral("startTimerButton")));
    QTRY_VERIFY_WITH_TIMEOUT(home.shows(home.screen()->recordingUnavailableNotice()), kWait);
    QCOMPARE(home.screen()->findChild<QLabel*>(QStringLiteral("recordingUnavailableTitle"))->text(),
             QStringLiteral("Activity and screenshots can't be recorded in this session"));
    QCOMPARE(home.tracker().status(), TimerStatus::active);
    QVERIFY(home.shows(home.actions()->findChild<AppButton*>(QStringLiteral("pauseButton"))));
  }

  // What the native side says this desktop withholds: named in the notice's title, said in full before a session,
  // and by its title alone beside the screenshot panel.
  void theNoticeNamesWhatThisDesktopWithholds_data() {
    QTest::addColumn<QStringList>("limits");  // "<what> <off 0|1> <notice>"
    QTest::addColumn<QString>("title");
    QTest::newRow("activity as active time")
        << QStringList{"activity 0 Only active time here."} << "Activity is measured as active time only";
    QTest::newRow("no app names") << QStringList{"activeApp 1 GNOME hides it."}
                                  << "Apps in use can't be named on this desktop";
    QTest::newRow("screenshots off") << QStringList{"screenshots 1 No capture here."}
                                     << "Screenshots can't be taken on this desktop";
    QTest::newRow("two of them") << QStringList{"activity 0 Only active time here.", "activeApp 1 GNOME hides it."}
                                 << "This desktop limits what Vantrel records";
  }
  void theNoticeNamesWhatThisDesktopWithholds() {
    QFETCH(QStringList, limits);
    QFETCH(QString, title);
    Home& home = *m_home;
    FakeNativeSide native(home.app.messenger);
    channels::ChannelValue::List told;
    QStringList notices;
    for (const QString& limit : limits) {
      const QStringList parts = limit.split(u' ');
      notices << parts.mid(2).join(u' ');
      told.emplace_back(channels::ChannelValue::Map{{"what", channels::ChannelValue(parts[0].toStdString())},
                                                    {"off", channels::ChannelValue(parts[1] == u"1")},
                                                    {"notice", channels::ChannelValue(notices.last().toStdString())}});
    }
    native.limits = channels::ChannelValue(std::move(told));
    QVERIFY(openHome(home.navigator));
    RecordingUnavailableNotice* notice = home.screen()->recordingUnavailableNotice();
    const auto text = [notice] { return notice->findChild<Paragraph*>(QStringLiteral("recordingUnavailableText")); };
    QTRY_VERIFY_WITH_TIMEOUT(home.shows(notice), kWait);
    QCOMPARE(notice->findChild<QLabel*>(QStringLiteral("recordingUnavailableTitle"))->text(), title);
    QVERIFY(home.shows(text()));
    for (const QString& said : notices) QVERIFY2(text()->text().contains(said), qPrintable(text()->text()));

    home.choose(kSeedNames.first());
    tap(home.actions()->findChild<AppButton*>(QStringLiteral("startTimerButton")));
    QTRY_VERIFY_WITH_TIMEOUT(home.shows(home.screen()->findChild<QWidget*>(QStringLiteral("latestScreenshotPanel"))),
                             kWait);
    QVERIFY(home.shows(notice));
    QVERIFY(!home.shows(text()));
    for (const QString& said : notices) QVERIFY(notice->accessibleDescription().contains(said));
    // When the screen came, again as the session started, and after its first capture.
    QTRY_COMPARE_WITH_TIMEOUT(native.limitsAsked(), 3, kWait);
  }
};

QTEST_MAIN(TestHomeScreen)
#include "test_home_screen.moc"
