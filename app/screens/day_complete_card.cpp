#include "day_complete_card.h"

#include "screens/widgets/app_button.h"
#include "screens/widgets/icons.h"
#include "screens/widgets/screen_parts.h"
#include "screens/widgets/theme.h"
#include "status_indicator.h"

#include <QLabel>
#include <QVBoxLayout>

namespace vantrel {

DayCompleteCard::DayCompleteCard(std::function<void()> submit, std::function<void()> resume, QWidget* parent)
    : QWidget(parent),
      m_duration(new QLabel(this)),
      m_submit(new AppButton(QStringLiteral("Submit Timesheet"), this)),
      m_resume(ScreenParts::secondaryButton(QStringLiteral("Resume Session"), this)) {
  setObjectName(QStringLiteral("dayCompleteCard"));
  setAttribute(Qt::WA_TranslucentBackground);

  auto* status = new StatusIndicator(this);
  status->setObjectName(QStringLiteral("dayCompleteStatus"));
  status->setStatus(TimerStatus::completed);

  m_duration->setObjectName(QStringLiteral("dayCompleteDuration"));
  m_duration->setFont(Theme::monoFont(36, QFont::ExtraBold));
  m_duration->setAlignment(Qt::AlignCenter);
  Theme::setTextColor(m_duration, Theme::kText);
  auto* caption = new QLabel(QStringLiteral("Session length"), this);
  caption->setObjectName(QStringLiteral("dayCompleteCaption"));
  caption->setFont(Theme::font(12));
  caption->setAlignment(Qt::AlignCenter);
  Theme::setTextColor(caption, Theme::kDimText);

  m_submit->setObjectName(QStringLiteral("submitTimesheetButton"));
  m_submit->setIcon(Icons::icon(Icon::Upload, Theme::kText));
  m_submit->setFixedHeight(46);
  m_submit->setOnTap(std::move(submit));
  m_resume->setObjectName(QStringLiteral("resumeSessionButton"));
  m_resume->setIcon(Icons::icon(Icon::Play, Theme::kText));
  m_resume->setOnTap(std::move(resume));

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(18, 20, 18, 18);
  column->setSpacing(0);
  column->addWidget(status, 0, Qt::AlignHCenter);
  column->addSpacing(14);
  column->addWidget(m_duration);
  column->addSpacing(2);
  column->addWidget(caption);
  column->addSpacing(20);
  column->addWidget(m_submit);
  column->addSpacing(10);
  column->addWidget(m_resume);
}

void DayCompleteCard::setDuration(const QString& text) {
  if (m_duration->text() != text) m_duration->setText(text);
}

QString DayCompleteCard::duration() const {
  return m_duration->text();
}

void DayCompleteCard::paintEvent(QPaintEvent*) {
  Theme::paintPanel(this, Theme::kFaintFill, Theme::kFaintBorder, 14);
}

}  // namespace vantrel
