#include "intro_screen.h"

#include "all_set_screen.h"
#include "assets/asset_paths.h"
#include "screens/widgets/app_button.h"
#include "screens/widgets/navigator.h"
#include "screens/widgets/page_view.h"
#include "screens/widgets/paragraph.h"
#include "screens/widgets/screen_parts.h"
#include "screens/widgets/step_indicator.h"
#include "screens/widgets/svg_picture.h"
#include "screens/widgets/theme.h"

#include <QVBoxLayout>

#include <array>

namespace vantrel {
namespace {

struct IntroPage {
  QString picture;
  QString title;
  QString body;
  QString button;
};

std::array<IntroPage, IntroScreen::kPages> introPages() {
  return {{
      {AssetPaths::trackTime(), QStringLiteral("Track time,\neffortlessly"),
       QStringLiteral("Hit Start when you begin work, Pause for breaks, Stop when you're done. That's it \u2014 "
                      "Vantrel handles everything else."),
       QStringLiteral("Next")},
      {AssetPaths::screenCapture(), QStringLiteral("Screenshots show\nyour work"),
       QStringLiteral("Every 10 minutes, Vantrel quietly captures your screen. Your manager can review these in "
                      "your work diary \u2014 giving everyone full visibility."),
       QStringLiteral("Next")},
      {AssetPaths::submitTimeSheet(), QStringLiteral("Submit timesheets\nin one click"),
       QStringLiteral("At the end of each day, review your tracked time and submit for manager approval. No "
                      "spreadsheets, no manual entry."),
       QStringLiteral("Show me around")},
  }};
}

QWidget* buildPage(const IntroPage& content, int number) {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("introPage%1").arg(number));
  auto* picture = new SvgPicture(content.picture, QSize(84, 84), page);
  picture->setObjectName(QStringLiteral("introPicture%1").arg(number));
  Paragraph* title = ScreenParts::title(content.title, page, 24, 1.25);
  title->setObjectName(QStringLiteral("introTitle%1").arg(number));
  Paragraph* body = ScreenParts::body(content.body, page, 14, 1.5);
  body->setObjectName(QStringLiteral("introBody%1").arg(number));

  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(24, 0, 24, 0);
  column->setSpacing(0);
  column->addStretch(1);
  column->addWidget(picture, 0, Qt::AlignHCenter);
  column->addSpacing(26);
  column->addWidget(title);
  column->addSpacing(14);
  column->addWidget(body);
  column->addStretch(1);
  return page;
}

}  // namespace

IntroScreen::IntroScreen(Navigator& navigator)
    : Screen(navigator),
      m_steps(new StepIndicator(kPages, this)),
      m_pages(new PageView(this)),
      m_next(new AppButton(QString(), this)),
      m_skip(ScreenParts::textButton(QStringLiteral("Skip intro"), Theme::kDimText, this)) {
  setObjectName(QStringLiteral("introScreen"));
  m_steps->setObjectName(QStringLiteral("introSteps"));
  m_pages->setObjectName(QStringLiteral("introPages"));
  const auto content = introPages();
  for (int i = 0; i < kPages; ++i) m_pages->addPage(buildPage(content[i], i + 1));

  m_next->setObjectName(QStringLiteral("introNextButton"));
  m_next->setOnTap([this] { next(); });
  setMainButton(m_next);
  m_skip->setObjectName(QStringLiteral("skipIntroButton"));
  m_skip->setOnTap([this] { finish(); });

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 28, 0, 16);
  column->setSpacing(0);
  column->addWidget(m_steps, 0, Qt::AlignHCenter);
  column->addWidget(m_pages, 1);
  auto* buttons = new QVBoxLayout;
  buttons->setContentsMargins(20, 0, 20, 0);
  buttons->setSpacing(6);
  buttons->addWidget(m_next);
  buttons->addWidget(m_skip);
  column->addLayout(buttons);

  connect(m_pages, &PageView::currentChanged, this, &IntroScreen::render);
  render();
}

void IntroScreen::render() {
  const int page = m_pages->currentIndex();
  m_steps->setCurrent(page);
  m_next->setText(introPages()[page].button);
}

void IntroScreen::next() {
  const int page = m_pages->currentIndex();
  if (page + 1 < kPages) {
    m_pages->setCurrentIndex(page + 1);
  } else {
    finish();
  }
}

void IntroScreen::finish() {
  navigator().replaceWith<AllSetScreen>(Transition::SlideFromRight);
}

}  // namespace vantrel
