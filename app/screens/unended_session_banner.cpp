#include "unended_session_banner.h"

#include "screens/widgets/app_button.h"
#include "screens/widgets/screen_parts.h"
#include "screens/widgets/theme.h"

#include <QHBoxLayout>

namespace vantrel {
namespace {

constexpr int kButtonHeight = 40;

}  // namespace

UnendedSessionBanner::UnendedSessionBanner(Actions actions, QWidget* parent)
    : WarningCard(QStringLiteral("unendedSession"), QStringLiteral("Unended session"),
                  QStringLiteral("You still have a session running. Resume it, or end it and start a new one."),
                  parent),
      m_close(ScreenParts::iconButton(Icon::Close, Theme::kSecondaryText, QStringLiteral("Close"), 18, 24, this)),
      m_resume(new AppButton(QStringLiteral("Resume"), this)),
      m_end(new AppButton(QStringLiteral("End & Start New"), this)) {
  setObjectName(QStringLiteral("unendedSessionBanner"));

  m_close->setObjectName(QStringLiteral("unendedSessionCloseButton"));
  m_close->setOnTap(std::move(actions.dismiss));
  addToTitleRow(m_close);

  m_resume->setObjectName(QStringLiteral("unendedResumeButton"));
  m_resume->setFillColor(Theme::kGreen);
  m_resume->setFixedHeight(kButtonHeight);
  m_resume->setOnTap(std::move(actions.resume));
  m_end->setObjectName(QStringLiteral("unendedEndButton"));
  m_end->setFillColor(Qt::transparent);
  m_end->setBorderColor(Theme::kFaintBorder);
  m_end->setFixedHeight(kButtonHeight);
  m_end->setOnTap(std::move(actions.end));
  // Two buttons share a card's width: a size smaller than the screens' main buttons keeps both labels whole.
  for (AppButton* button : {m_resume, m_end}) button->setFont(Theme::font(13, QFont::DemiBold));
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(8);
  buttons->addWidget(m_resume, 2);
  buttons->addWidget(m_end, 3);
  addBelow(buttons);
}

void UnendedSessionBanner::show(const QString& text, bool endStartsNew) {
  setText(text);
  const QString label = endStartsNew ? QStringLiteral("End & Start New") : QStringLiteral("End");
  if (label != m_end->text()) m_end->setText(label);
}

void UnendedSessionBanner::setBusy(bool busy) {
  m_close->setDisabled(busy);
  m_end->setDisabled(busy);
  m_resume->setLoading(busy);
}

}  // namespace vantrel
