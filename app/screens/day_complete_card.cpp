#include "day_complete_card.h"

#include "account/auth_provider.h"
#include "account/first_name.h"
#include "account/user_provider.h"
#include "assets/asset_paths.h"
#include "figure_card.h"
#include "screens/widgets/accessible_role.h"
#include "screens/widgets/app_button.h"
#include "screens/widgets/elided_label.h"
#include "screens/widgets/icons.h"
#include "screens/widgets/svg_picture.h"
#include "screens/widgets/theme.h"
#include "tracking/session_sampler.h"
#include "tracking/tracker_provider.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStringBuilder>
#include <QVBoxLayout>

namespace vantrel {
namespace {

// "User" stands in only when no first name is known at all, so an empty one leaves a gap rather than a made-up name.
QString greetingFor(const std::optional<QString>& firstName) {
  return u"Great work today, " % firstName.value_or(QStringLiteral("User")) % u'!';
}

}  // namespace

DayCompleteCard::DayCompleteCard(const TrackerProvider& tracker, const SessionSampler& sampler,
                                 const AuthProvider& auth, const UserProvider& user, Actions actions, QWidget* parent)
    : QWidget(parent),
      m_tracker(tracker),
      m_sampler(sampler),
      m_auth(auth),
      m_user(user),
      m_greeting(new ElidedLabel(QString(), this)),
      m_totalTime(new FigureCard(QStringLiteral("dayCompleteTotalTime"), QStringLiteral("Total Time"), this)),
      m_screenshots(new FigureCard(QStringLiteral("dayCompleteScreenshots"), QStringLiteral("Screenshots"), this)),
      m_submit(new AppButton(QStringLiteral("Submit Timesheet"), this)),
      m_play(new AppButton(QString(), this)) {
  setObjectName(QStringLiteral("dayCompleteCard"));
  setAttribute(Qt::WA_TranslucentBackground);

  auto* picture = new SvgPicture(AssetPaths::success(), QSize(kIllustrationSide, kIllustrationSide), this);
  picture->setObjectName(QStringLiteral("dayCompletePicture"));
  auto* title = new QLabel(QStringLiteral("Day Complete!"), this);
  title->setObjectName(QStringLiteral("dayCompleteTitle"));
  AccessibleRole::assign(title, QAccessible::Heading);
  title->setFont(Theme::font(24, QFont::Bold));
  title->setAlignment(Qt::AlignCenter);
  Theme::setTextColor(title, Theme::kText);
  m_greeting->setObjectName(QStringLiteral("dayCompleteGreeting"));
  m_greeting->setFont(Theme::font(14));
  m_greeting->setAlignment(Qt::AlignHCenter);
  m_greeting->setColor(Theme::kSecondaryText);

  auto* figures = new QHBoxLayout;
  figures->setSpacing(12);
  figures->addWidget(m_totalTime, 1);
  figures->addWidget(m_screenshots, 1);

  m_submit->setObjectName(QStringLiteral("submitTimesheetButton"));
  m_submit->setIcon(Icons::icon(Icon::Send, Theme::kText));
  m_submit->setIconSize(QSize(20, 20));
  m_submit->setFixedHeight(kRowHeight);
  m_submit->setOnTap(std::move(actions.submit));
  m_play->setObjectName(QStringLiteral("dayCompletePlayButton"));
  m_play->setIcon(Icons::icon(Icon::Play, Theme::kText));
  m_play->setIconSize(QSize(26, 26));
  m_play->setFillColor(Theme::kGreen);
  m_play->setFixedSize(kRowHeight, kRowHeight);
  m_play->setToolTip(QStringLiteral("Resume session"));
  m_play->setAccessibleName(QStringLiteral("Resume session"));
  m_play->setOnTap(std::move(actions.resume));
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(10);
  buttons->addWidget(m_submit, 1);
  buttons->addWidget(m_play);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(picture, 0, Qt::AlignHCenter);
  column->addSpacing(16);
  column->addWidget(title);
  column->addSpacing(6);
  column->addWidget(m_greeting);
  column->addSpacing(24);
  column->addLayout(figures);
  column->addSpacing(24);
  column->addLayout(buttons);

  // The controller announces every second of a running session; the profile changes hardly ever.
  connect(&m_tracker, &StateHolder::changed, this, &DayCompleteCard::renderFigures);
  connect(&m_sampler, &SessionSampler::changed, this, &DayCompleteCard::renderFigures);
  connect(&m_auth, &StateHolder::changed, this, &DayCompleteCard::renderGreeting);
  connect(&m_user, &StateHolder::changed, this, &DayCompleteCard::renderGreeting);
  renderFigures();
  renderGreeting();
}

QString DayCompleteCard::greeting() const {
  return m_greeting->text();
}

void DayCompleteCard::renderGreeting() {
  m_greeting->setText(greetingFor(firstNameOf(m_auth, m_user)));
}

void DayCompleteCard::renderFigures() {
  m_totalTime->setValue(m_tracker.lastSessionText());
  m_screenshots->setValue(QString::number(m_sampler.screenshots().size()));
}

}  // namespace vantrel
