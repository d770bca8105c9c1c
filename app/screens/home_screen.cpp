#include "home_screen.h"

#include "action_row.h"
#include "assets/asset_paths.h"
#include "composition/app_context.h"
#include "core/clock.h"
#include "core/error_reporting.h"
#include "day_complete_card.h"
#include "desktop/tray_service.h"
#include "figures_row.h"
#include "latest_screenshot_panel.h"
#include "no_projects_notice.h"
#include "project_picker.h"
#include "recording_unavailable_notice.h"
#include "root_view.h"
#include "screens/widgets/app_button.h"
#include "screens/widgets/icons.h"
#include "screens/widgets/navigator.h"
#include "screens/widgets/screen_parts.h"
#include "screens/widgets/svg_picture.h"
#include "screens/widgets/theme.h"
#include "session_clock.h"
#include "settings_screen.h"
#include "slept_notice.h"
#include "status_indicator.h"
#include "sync_progress_card.h"
#include "tracking/assigned_projects.h"
#include "tracking/offline_recorder.h"
#include "tracking/recording_limits.h"
#include "tracking/sampling_outbox.h"
#include "tracking/session_sampler.h"
#include "tracking/session_texts.h"
#include "tracking/sleep_pause.h"
#include "tracking/sync_manager.h"
#include "tracking/tracker_provider.h"
#include "tracking/unended_session.h"
#include "unended_session_banner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace vantrel {
namespace {

constexpr int kSide = 20;

const QString kTag = QStringLiteral("HomeScreen");

// A place in the column for a card that shows only at times (the unended-session banner, the sync progress); hidden
// and without height while it has nothing to show.
QWidget* slot(const QString& name, QWidget* parent) {
  auto* holder = new QWidget(parent);
  holder->setObjectName(name);
  auto* column = new QVBoxLayout(holder);
  column->setContentsMargins(kSide, 12, kSide, 0);
  holder->hide();
  return holder;
}

void setTextIfChanged(QLabel* label, const QString& text) {
  if (label->text() != text) label->setText(text);
}

}  // namespace

HomeScreen::HomeScreen(Navigator& navigator)
    : Screen(navigator),
      m_settings(
          ScreenParts::iconButton(Icon::Settings, Theme::kSecondaryText, QStringLiteral("Settings"), 22, 36, this)),
      m_picker(new ProjectPicker(context().projects, this, this)),
      m_syncSlot(slot(QStringLiteral("syncProgressSlot"), this)),
      m_syncCard(new SyncProgressCard(m_syncSlot)),
      m_unendedSlot(slot(QStringLiteral("unendedSessionSlot"), this)),
      m_unended(new UnendedSessionBanner({
                                             [this] { context().unended.dismiss(); },
                                             [this] { startDetached(context().tracker.resumeUnendedSession(), kTag); },
                                             [this] { endUnendedSession(); },
                                         },
                                         m_unendedSlot)),
      m_session(new QWidget(this)),
      m_status(new StatusIndicator(m_session)),
      m_clock(new SessionClock(m_session)),
      m_statusLine(new QLabel(m_session)),
      m_waiting(new QLabel(this)),
      m_screenshotPanel(new LatestScreenshotPanel(m_session)),
      m_noProjects(new NoProjectsNotice(m_session)),
      m_recordingUnavailable(new RecordingUnavailableNotice(m_session)),
      m_actions(new ActionRow({
                                  [this] { startTracking(); },
                                  [this] { startDetached(context().tracker.pause(), kTag); },
                                  [this] { startDetached(context().tracker.resume(), kTag); },
                                  [this] { startDetached(context().tracker.end(), kTag); },
                              },
                              m_session)),
      m_dayCompleteArea(new QWidget(this)),
      m_dayComplete(new DayCompleteCard(context().tracker, context().sampler, context().auth, context().user,
                                        {
                                            [this] { startDetached(context().tracker.submitTimesheet(), kTag); },
                                            [this] { startDetached(context().tracker.resumeAfterDayComplete(), kTag); },
                                        },
                                        m_dayCompleteArea)),
      m_figures(new FiguresRow(this)) {
  setObjectName(QStringLiteral("homeScreen"));
  m_syncSlot->layout()->addWidget(m_syncCard);
  m_unendedSlot->layout()->addWidget(m_unended);

  // --- Top bar
  auto* logo = new SvgPicture(AssetPaths::logo(), QSize(26, 26), this);
  logo->setObjectName(QStringLiteral("homeLogo"));
  auto* title = new QLabel(QStringLiteral("Vantrel"), this);
  title->setObjectName(QStringLiteral("homeTitle"));
  title->setFont(Theme::font(17, QFont::Bold));
  Theme::setTextColor(title, Theme::kText);
  m_settings->setObjectName(QStringLiteral("homeSettingsButton"));
  m_settings->setOnTap([this] { this->navigator().push<SettingsScreen>(); });
  auto* bar = new QHBoxLayout;
  bar->setContentsMargins(kSide, 14, kSide - 6, 0);
  bar->setSpacing(10);
  bar->addWidget(logo);
  bar->addWidget(title);
  bar->addStretch();
  bar->addWidget(m_settings);

  // --- Project
  auto* caption = new QLabel(QStringLiteral("ACTIVE PROJECT"), this);
  caption->setObjectName(QStringLiteral("activeProjectCaption"));
  QFont captionFont = Theme::font(11, QFont::DemiBold);
  captionFont.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
  caption->setFont(captionFont);
  Theme::setTextColor(caption, Theme::kDimText);
  auto* project = new QVBoxLayout;
  project->setContentsMargins(kSide, 18, kSide, 18);
  project->setSpacing(8);
  project->addWidget(caption);
  project->addWidget(m_picker);
  // Until a project is picked Start takes no taps: the keyboard starts at the field, and moves on to Start once one
  // is chosen.
  setFirstStep(m_picker);
  connect(m_picker, &ProjectPicker::chosen, this, &HomeScreen::focusMainButton);

  // --- The session
  m_status->setObjectName(QStringLiteral("statusIndicator"));
  m_clock->setObjectName(QStringLiteral("sessionClock"));
  m_statusLine->setObjectName(QStringLiteral("statusLine"));
  m_statusLine->setFont(Theme::font(13));
  m_statusLine->setAlignment(Qt::AlignCenter);
  m_statusLine->setFixedHeight(QFontMetrics(m_statusLine->font()).height() + 2);
  m_statusLine->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  Theme::setTextColor(m_statusLine, Theme::kDimText);
  m_actions->setObjectName(QStringLiteral("actionRow"));
  m_session->setObjectName(QStringLiteral("sessionArea"));
  auto* session = new QVBoxLayout(m_session);
  session->setContentsMargins(kSide, 22, kSide, 18);
  session->setSpacing(0);
  session->addWidget(m_status, 0, Qt::AlignHCenter);
  session->addSpacing(6);
  session->addWidget(m_clock);
  session->addWidget(m_statusLine);
  session->addSpacing(18);
  session->addWidget(m_screenshotPanel);
  session->addStretch(1);
  // Apart from the screenshot panel when the room left is small.
  session->addSpacing(10);
  session->addWidget(m_noProjects);
  session->addWidget(m_recordingUnavailable);
  session->addWidget(new SleptNotice(context().sleepPause, m_session));
  // Back from a sleep, the session is paused for it: the keys go to Resume, the way back to work.
  connect(&context().sleepPause, &SleepPause::changed, this, [this] {
    if (context().sleepPause.slept() && isCurrent()) focusMainButton();
  });
  session->addSpacing(14);
  session->addWidget(m_actions);

  m_dayCompleteArea->setObjectName(QStringLiteral("dayCompleteArea"));
  auto* complete = new QVBoxLayout(m_dayCompleteArea);
  complete->setContentsMargins(kSide, 18, kSide, 18);
  complete->addStretch(1);
  complete->addWidget(m_dayComplete);
  complete->addStretch(2);

  m_waiting->setObjectName(QStringLiteral("waitingNotice"));
  m_waiting->setFont(Theme::font(12));
  m_waiting->setAlignment(Qt::AlignCenter);
  m_waiting->setWordWrap(true);
  m_waiting->setContentsMargins(kSide, 6, kSide, 6);
  Theme::setTextColor(m_waiting, Theme::kAmber);
  m_waiting->hide();

  m_figures->setObjectName(QStringLiteral("figuresRow"));

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addLayout(bar);
  column->addLayout(project);
  column->addWidget(ScreenParts::divider(this));
  column->addWidget(m_syncSlot);
  column->addWidget(m_unendedSlot);
  column->addWidget(m_session, 1);
  column->addWidget(m_dayCompleteArea, 1);
  column->addWidget(m_waiting);
  column->addWidget(ScreenParts::divider(this));
  column->addWidget(m_figures);

  connect(&context().tracker, &StateHolder::changed, this, &HomeScreen::renderWhenSeen);
  connect(&context().sync, &SyncManager::changed, this, &HomeScreen::renderWhenSeen);
  connect(&context().projects, &StateHolder::changed, this, &HomeScreen::renderWhenSeen);
  connect(&context().sampler, &SessionSampler::changed, this, &HomeScreen::renderWhenSeen);
  connect(&context().outbox, &SamplingOutbox::changed, this, &HomeScreen::renderWhenSeen);
  connect(&context().unended, &UnendedSession::changed, this, &HomeScreen::renderWhenSeen);
  connect(&context().recorder, &OfflineRecorder::changed, this, &HomeScreen::renderWhenSeen);
  connect(&context().recordingLimits, &RecordingLimits::changed, this, &HomeScreen::renderWhenSeen);
  connect(&context().outbox, &SamplingOutbox::closingRefused, this, &HomeScreen::showMessage);
  render();
}

HomeScreen::~HomeScreen() = default;

void HomeScreen::onFirstFrame() {
  // Each goes its own way: none waits for another, and the projects arrive while the window grows.
  context().tray.lockWindowSize(kWindowSize);
  startDetached(context().projects.fetch(), kTag);
  context().tracker.offerLeftSession();
  startDetached(context().tracker.trySync(), kTag);
  startDetached(context().recordingLimits.refresh(), kTag);
}

void HomeScreen::endUnendedSession() {
  TrackerProvider& tracker = context().tracker;
  startDetached(context().unended.foundAtStart() ? tracker.endUnendedSession() : tracker.endUnendedAndStartNew(), kTag);
}

void HomeScreen::onLeaveStack() {
  // Every other screen is laid out for the window's first shape.
  context().tray.lockWindowSize(RootView::kWindowSize);
}

void HomeScreen::renderWhenSeen() {
  if (!isVisible() || window()->isMinimized()) {
    m_renderDue = true;
    return;
  }
  render();
}

bool HomeScreen::event(QEvent* event) {
  // Shown again, by the navigator or by the window coming back from the task bar: before its next frame.
  if (event->type() == QEvent::Show && m_renderDue) {
    m_renderDue = false;
    render();
  }
  return Screen::event(event);
}

void HomeScreen::render() {
  const TrackerProvider& tracker = context().tracker;
  const AssignedProjects& projects = context().projects;
  const SessionSampler& sampler = context().sampler;
  const TimerStatus status = tracker.status();
  if (status != m_shownStatus) applyStatus(status);

  m_picker->render();
  const SyncProgress& sync = context().sync.progress();
  if (sync.isSyncing) m_syncCard->render(sync);
  m_syncSlot->setVisible(sync.isSyncing);
  const UnendedSession& unended = context().unended;
  if (unended.isOffered()) {
    m_unended->show(SessionTexts::unended(unended.record(), !unended.foundAtStart(), context().clock.now()),
                    !unended.foundAtStart());
  }
  m_unendedSlot->setVisible(unended.isOffered());
  m_unended->setBusy(context().unended.isBusy());
  const SamplingOutbox& outbox = context().outbox;
  // A record held only in memory matters more than anything waiting to be sent.
  const std::optional<QString> waiting = context().recorder.writeFailed()
                                             ? std::optional(SessionTexts::notSaved())
                                             : SessionTexts::waiting(outbox.waitingSamples(), outbox.waitingStops(),
                                                                     outbox.waitingSubmissions(), outbox.holdup());
  m_waiting->setVisible(waiting.has_value());
  if (waiting) setTextIfChanged(m_waiting, *waiting);

  // The day-complete card follows the controller itself.
  const std::optional<QString> latest =
      sampler.screenshots().isEmpty() ? std::nullopt : std::optional(sampler.screenshots().last());
  if (status != TimerStatus::completed) {
    m_clock->setElapsed(std::chrono::duration_cast<std::chrono::seconds>(tracker.elapsed()));
    setTextIfChanged(m_statusLine, tracker.statusLine());
    const bool running = status == TimerStatus::active || status == TimerStatus::paused;
    if (running) {
      const std::optional<QDateTime>& shotAt = sampler.lastScreenshotAt();
      m_screenshotPanel->setAgeText(status == TimerStatus::active && shotAt
                                        ? SessionTexts::age(std::chrono::seconds(shotAt->secsTo(context().clock.now())))
                                        : QStringLiteral("\u2014"));
      m_screenshotPanel->setScreenshot(latest);
    }
    // A list that failed to load is no sign that none is assigned: the open drop-down says what went wrong.
    m_noProjects->setVisible(status == TimerStatus::idle && projects.isLoaded() && projects.isEmpty() &&
                             !projects.loadError());
    const RecordingLimits& limits = context().recordingLimits;
    // The notice takes the place of a screenshot panel that would only ever stay empty.
    const bool panelShown = running && !(limits.isOff(RecordingLimits::What::Screenshots) && !latest);
    m_screenshotPanel->setVisible(panelShown);
    m_recordingUnavailable->showLimits(limits.limits(), panelShown);
    const std::optional<Project>& selected = projects.selected();
    m_actions->setStartState(selected && selected->id && !selected->id->isEmpty(), tracker.isStarting());
  }
  m_figures->setToday(tracker.todayText());
  m_figures->setScreenshots(int(sampler.screenshots().size()));
}

void HomeScreen::applyStatus(TimerStatus status) {
  m_shownStatus = status;
  // The button just pressed makes way for the next one, and the focus goes with it rather than down the tab order.
  const bool focusFollows = hasFocusIn(m_actions) || hasFocusIn(m_dayCompleteArea);
  const bool complete = status == TimerStatus::completed;
  m_session->setVisible(!complete);
  m_dayCompleteArea->setVisible(complete);
  m_status->setStatus(status);
  m_clock->setStatus(status);
  m_actions->setStatus(status);
  setMainButton(complete ? m_dayComplete->submitButton() : m_actions->mainButton());
  if (focusFollows) takeFocus();
}

void HomeScreen::startTracking() {
  startDetached(runStart(this), kTag);
}

QCoro::Task<> HomeScreen::runStart(HomeScreen* screen) {
  QPointer<HomeScreen> self(screen);
  TrackerProvider& tracker = screen->context().tracker;
  using Result = TrackerProvider::StartResult;
  const Result result = co_await tracker.start();
  if (!self || !self->isCurrent()) co_return;
  // A start that opened a session, met an unended one (its banner says so) or was one too many has nothing to report.
  if (result == Result::NoProject || result == Result::ReplayRunning || result == Result::Failed) {
    self->showMessage(tracker.errorMessage());
  }
}

}  // namespace vantrel
