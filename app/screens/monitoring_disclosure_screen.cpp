#include "monitoring_disclosure_screen.h"

#include "assets/asset_paths.h"
#include "composition/app_context.h"
#include "core/error_reporting.h"
#include "home_screen.h"
#include "monitoring_info_flag.h"
#include "screens/widgets/app_button.h"
#include "screens/widgets/icons.h"
#include "screens/widgets/navigator.h"
#include "screens/widgets/paragraph.h"
#include "screens/widgets/screen_parts.h"
#include "screens/widgets/svg_picture.h"
#include "screens/widgets/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vantrel {
namespace {

constexpr QColor kBadgeFill{0x2B, 0xD1, 0x7E, 0x24};

// The toggle glyph inside two accent rings, the screen's emblem.
class DisclosureEmblem : public QWidget {
 public:
  explicit DisclosureEmblem(QWidget* parent) : QWidget(parent) {
    setFixedSize(96, 96);
    setAttribute(Qt::WA_TranslucentBackground);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QPointF centre = QRectF(rect()).center();
    QColor outer = Theme::kAccent;
    outer.setAlphaF(0.14);
    painter.setBrush(outer);
    painter.drawEllipse(centre, 48, 48);
    QColor inner = Theme::kAccent;
    inner.setAlphaF(0.32);
    painter.setBrush(inner);
    painter.drawEllipse(centre, 32, 32);
    painter.setPen(Theme::kLightAccent);
    painter.setFont(Icons::font(34));
    painter.drawText(rect(), Qt::AlignCenter, Icons::glyph(Icon::ToggleOn));
  }
};

// A rounded card on the faint fill, as the permission cards are.
class ItemCard : public QWidget {
 public:
  explicit ItemCard(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TranslucentBackground); }

 protected:
  void paintEvent(QPaintEvent*) override { Theme::paintPanel(this, Theme::kFaintFill, Theme::kFaintBorder, 12); }
};

struct DisclosureItem {
  QString picture;
  QString title;
  QString description;
};

QWidget* buildItem(const DisclosureItem& item, int number, QWidget* parent) {
  auto* card = new ItemCard(parent);
  card->setObjectName(QStringLiteral("disclosureItem%1").arg(number));
  auto* picture = new SvgPicture(item.picture, QSize(44, 44), card);
  auto* title = new QLabel(item.title, card);
  title->setObjectName(QStringLiteral("disclosureItemTitle%1").arg(number));
  title->setFont(Theme::font(14, QFont::DemiBold));
  Theme::setTextColor(title, Theme::kText);
  auto* description = new Paragraph(item.description, card);
  description->setObjectName(QStringLiteral("disclosureItemText%1").arg(number));
  description->setFont(Theme::font(12));
  description->setColor(Theme::kSecondaryText);
  description->setLineHeight(1.4);
  description->setAlignment(Qt::AlignLeft);
  auto* badge = new QLabel(QStringLiteral("ACTIVE"), card);
  badge->setObjectName(QStringLiteral("disclosureItemBadge%1").arg(number));
  QFont badgeFont = Theme::font(10, QFont::Bold);
  badgeFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
  badge->setFont(badgeFont);
  badge->setStyleSheet(QStringLiteral("QLabel { color: #2BD17E; background: rgba(43, 209, 126, %1);"
                                      " border-radius: 4px; padding: 2px 6px; }")
                           .arg(kBadgeFill.alpha()));

  auto* texts = new QVBoxLayout;
  texts->setSpacing(3);
  texts->addWidget(title);
  texts->addWidget(description);
  texts->addSpacing(4);
  texts->addWidget(badge, 0, Qt::AlignLeft);
  auto* row = new QHBoxLayout(card);
  row->setContentsMargins(14, 12, 14, 12);
  row->setSpacing(14);
  row->addWidget(picture, 0, Qt::AlignTop);
  row->addLayout(texts, 1);
  return card;
}

}  // namespace

MonitoringDisclosureScreen::MonitoringDisclosureScreen(Navigator& navigator)
    : Screen(navigator), m_understand(new AppButton(QStringLiteral("I understand, continue"), this)) {
  setObjectName(QStringLiteral("monitoringDisclosureScreen"));

  auto* emblem = new DisclosureEmblem(this);
  emblem->setObjectName(QStringLiteral("disclosureEmblem"));
  Paragraph* title = ScreenParts::title(QStringLiteral("What your employer monitors"), this, 22, 1.25);
  title->setObjectName(QStringLiteral("disclosureTitle"));
  Paragraph* intro = ScreenParts::body(QStringLiteral("Your admin has configured activity tracking for this "
                                                      "workspace. Here's exactly what's captured while you're "
                                                      "active."),
                                       this, 13, 1.45);
  intro->setObjectName(QStringLiteral("disclosureIntro"));

  const DisclosureItem items[] = {
      {AssetPaths::screenShot(), QStringLiteral("Screenshots"),
       QStringLiteral("Taken every 10 mins during active sessions")},
      {AssetPaths::appBrowserUser(), QStringLiteral("App & Browser Usage"),
       QStringLiteral("Apps open & URLs visited (tab title only)")},
      {AssetPaths::activityLevel(), QStringLiteral("Activity Level"),
       QStringLiteral("Keyboard & mouse frequency \u2014 not what you type")},
      {AssetPaths::timeAttendance(), QStringLiteral("Time & Attendance"),
       QStringLiteral("When you clock in/out and total hours worked")},
  };
  auto* list = new QWidget;
  list->setObjectName(QStringLiteral("disclosureItems"));
  auto* listLayout = new QVBoxLayout(list);
  listLayout->setContentsMargins(0, 0, 0, 0);
  listLayout->setSpacing(12);
  int number = 1;
  for (const DisclosureItem& item : items) listLayout->addWidget(buildItem(item, number++, list));
  listLayout->addStretch();
  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(QStringLiteral("disclosureScroll"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidget(list);

  m_understand->setObjectName(QStringLiteral("understandButton"));
  m_understand->setFixedHeight(52);
  m_understand->setOnTap([this] { startDetached(confirm(this), QStringLiteral("MonitoringDisclosureScreen")); });

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(20, 22, 20, 18);
  column->setSpacing(0);
  column->addWidget(emblem, 0, Qt::AlignHCenter);
  column->addSpacing(14);
  column->addWidget(title);
  column->addSpacing(8);
  column->addWidget(intro);
  column->addSpacing(16);
  column->addWidget(scroll, 1);
  column->addSpacing(14);
  column->addWidget(m_understand);
}

QCoro::Task<> MonitoringDisclosureScreen::confirm(MonitoringDisclosureScreen* screen) {
  QPointer<MonitoringDisclosureScreen> self(screen);
  co_await MonitoringInfoFlag::markSeen(screen->context().storage);
  if (!self || !self->isCurrent()) co_return;
  self->navigator().clearAndShow<HomeScreen>(Transition::SlideFromRight);
}

}  // namespace vantrel
