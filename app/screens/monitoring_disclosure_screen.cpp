#include "monitoring_disclosure_screen.h"

#include "assets/asset_paths.h"
#include "composition/app_context.h"
#include "core/error_reporting.h"
#include "disclosure_item_card.h"
#include "home_screen.h"
#include "monitoring_info_flag.h"
#include "screens/widgets/accessible_role.h"
#include "screens/widgets/app_button.h"
#include "screens/widgets/icons.h"
#include "screens/widgets/navigator.h"
#include "screens/widgets/paragraph.h"
#include "screens/widgets/screen_parts.h"
#include "screens/widgets/svg_picture.h"
#include "screens/widgets/theme.h"
#include "tracking/recording_limits.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <optional>

namespace vantrel {
namespace {

// The toggle glyph inside two accent rings, the screen's emblem.
class DisclosureEmblem : public QWidget {
 public:
  explicit DisclosureEmblem(QWidget* parent) : QWidget(parent) {
    AccessibleRole::hide(this);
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

  using What = RecordingLimits::What;
  const DisclosureItem items[] = {
      {AssetPaths::screenShot(), QStringLiteral("Screenshots"),
       QStringLiteral("Taken every 10 mins during active sessions"), What::Screenshots},
      {AssetPaths::appBrowserUser(), QStringLiteral("App & Browser Usage"),
       QStringLiteral("Apps open & URLs visited (tab title only)"), What::ActiveApp},
      {AssetPaths::activityLevel(), QStringLiteral("Activity Level"),
       QStringLiteral("Keyboard & mouse frequency \u2014 not what you type"), What::Activity},
      {AssetPaths::timeAttendance(), QStringLiteral("Time & Attendance"),
       QStringLiteral("When you clock in/out and total hours worked"), std::nullopt},
  };
  auto* list = new QWidget;
  list->setObjectName(QStringLiteral("disclosureItems"));
  auto* listLayout = new QVBoxLayout(list);
  listLayout->setContentsMargins(0, 0, 0, 0);
  listLayout->setSpacing(12);
  int number = 1;
  for (const DisclosureItem& item : items) {
    auto* card = new DisclosureItemCard(item, number++, list);
    m_items.append(card);
    listLayout->addWidget(card);
  }
  listLayout->addStretch();
  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(QStringLiteral("disclosureScroll"));
  scroll->setWidgetResizable(true);
  // Not a stop of its own for Tab: it would hold the focus with nothing to show for it.
  scroll->setFocusPolicy(Qt::NoFocus);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidget(list);

  m_understand->setObjectName(QStringLiteral("understandButton"));
  m_understand->setFixedHeight(52);
  m_understand->setOnTap([this] { startDetached(confirm(this), QStringLiteral("MonitoringDisclosureScreen")); });
  setMainButton(m_understand);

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

  connect(&context().recordingLimits, &RecordingLimits::changed, this, &MonitoringDisclosureScreen::showLimits);
  showLimits();
}

void MonitoringDisclosureScreen::onFirstFrame() {
  startDetached(context().recordingLimits.refresh(), QStringLiteral("MonitoringDisclosureScreen"));
}

void MonitoringDisclosureScreen::showLimits() {
  for (DisclosureItemCard* item : std::as_const(m_items)) item->showLimits(context().recordingLimits);
}

QCoro::Task<> MonitoringDisclosureScreen::confirm(MonitoringDisclosureScreen* screen) {
  QPointer<MonitoringDisclosureScreen> self(screen);
  co_await MonitoringInfoFlag::markSeen(screen->context().storage);
  if (!self || !self->isCurrent()) co_return;
  self->navigator().clearAndShow<HomeScreen>(Transition::SlideFromRight);
}

}  // namespace vantrel
