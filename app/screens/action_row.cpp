#include "action_row.h"

#include "screens/widgets/app_button.h"
#include "screens/widgets/icons.h"
#include "screens/widgets/theme.h"

#include <QHBoxLayout>

namespace vantrel {
namespace {

constexpr QColor kNeutralFill{0xFF, 0xFF, 0xFF, 0x1A};

AppButton* makeButton(const QString& text, const QString& name, Icon icon, const QColor& fill, QWidget* parent) {
  auto* button = new AppButton(text, parent);
  button->setObjectName(name);
  button->setIcon(Icons::icon(icon, Theme::kText));
  button->setIconSize(QSize(20, 20));
  button->setFillColor(fill);
  button->setFixedHeight(ActionRow::kHeight);
  return button;
}

}  // namespace

ActionRow::ActionRow(Actions actions, QWidget* parent)
    : QWidget(parent),
      m_start(makeButton(QStringLiteral("Start Timer"), QStringLiteral("startTimerButton"), Icon::Play, Theme::kAccent,
                         this)),
      m_pause(makeButton(QStringLiteral("Pause"), QStringLiteral("pauseButton"), Icon::Pause, kNeutralFill, this)),
      m_resume(makeButton(QStringLiteral("Resume"), QStringLiteral("resumeButton"), Icon::Play, Theme::kGreen, this)),
      m_stop(makeButton(QString(), QStringLiteral("stopButton"), Icon::Stop, Theme::kRed, this)) {
  setAttribute(Qt::WA_TranslucentBackground);
  setFixedHeight(kHeight);
  m_pause->setBorderColor(Theme::kFaintBorder);
  m_stop->setFixedWidth(kHeight);
  m_stop->setIconSize(QSize(22, 22));
  m_stop->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  m_stop->setToolTip(QStringLiteral("Stop"));
  m_stop->setAccessibleName(QStringLiteral("Stop"));

  m_start->setOnTap(std::move(actions.start));
  m_pause->setOnTap(std::move(actions.pause));
  m_resume->setOnTap(std::move(actions.resume));
  m_stop->setOnTap(std::move(actions.stop));

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(10);
  row->addWidget(m_start);
  row->addWidget(m_pause);
  row->addWidget(m_resume);
  row->addWidget(m_stop);
  setStatus(TimerStatus::idle);
}

void ActionRow::setStatus(TimerStatus status) {
  m_start->setVisible(status == TimerStatus::idle);
  m_pause->setVisible(status == TimerStatus::active);
  m_resume->setVisible(status == TimerStatus::paused);
  m_stop->setVisible(status == TimerStatus::active || status == TimerStatus::paused);
}

AppButton* ActionRow::mainButton() const {
  // The status shows one of them at most.
  for (AppButton* button : {m_start, m_pause, m_resume}) {
    if (!button->isHidden()) return button;
  }
  return nullptr;
}

void ActionRow::setStartState(bool allowed, bool starting) {
  // Loading alone holds taps back: a button disabled under the keyboard's focus would send the focus away.
  m_start->setEnabled(allowed);
  m_start->setLoading(starting);
}

}  // namespace vantrel
