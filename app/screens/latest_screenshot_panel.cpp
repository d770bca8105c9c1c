#include "latest_screenshot_panel.h"

#include "screens/widgets/accessible_role.h"
#include "screens/widgets/app_button.h"
#include "screens/widgets/icons.h"
#include "screens/widgets/theme.h"
#include "screenshot_preview.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace vantrel {
namespace {

constexpr int kHeaderHeight = 28;
constexpr int kAgeWidth = 96;

}  // namespace

LatestScreenshotPanel::LatestScreenshotPanel(QWidget* parent)
    : QWidget(parent),
      m_header(new QWidget(this)),
      m_age(new QLabel(QStringLiteral("\u2014"), m_header)),
      m_toggle(new AppButton(QString(), m_header)),
      m_preview(new ScreenshotPreview(this)) {
  setObjectName(QStringLiteral("latestScreenshotPanel"));
  setAttribute(Qt::WA_TranslucentBackground);

  m_header->setObjectName(QStringLiteral("screenshotHeader"));
  m_header->setCursor(Qt::PointingHandCursor);
  m_header->setFixedHeight(kHeaderHeight);
  auto* icon = new QLabel(Icons::glyph(Icon::Image), m_header);
  AccessibleRole::hide(icon);
  icon->setObjectName(QStringLiteral("screenshotIcon"));
  icon->setFont(Icons::font(18));
  icon->setFixedSize(18, 18);
  icon->setAlignment(Qt::AlignCenter);
  Theme::setTextColor(icon, Theme::kSecondaryText);
  auto* title = new QLabel(QStringLiteral("Latest Screenshot"), m_header);
  title->setObjectName(QStringLiteral("screenshotTitle"));
  title->setFont(Theme::font(13, QFont::DemiBold));
  Theme::setTextColor(title, Theme::kText);

  m_age->setObjectName(QStringLiteral("screenshotAge"));
  m_age->setFont(Theme::font(12));
  m_age->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  Theme::setTextColor(m_age, Theme::kDimText);
  // Fixed, as the age changes while the session runs: a new text only repaints it.
  m_age->setFixedSize(kAgeWidth, kHeaderHeight);

  m_toggle->setObjectName(QStringLiteral("screenshotToggleButton"));
  // A faint round ground tells the toggle's minus from the dash of an age not known.
  m_toggle->setFillColor(Theme::kFaintFill);
  m_toggle->setCornerRadius(14);
  m_toggle->setFixedSize(28, 28);
  m_toggle->setIconSize(QSize(20, 20));
  m_toggle->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  m_toggle->setOnTap([this] { setExpanded(!m_expanded); });

  auto* header = new QHBoxLayout(m_header);
  header->setContentsMargins(0, 0, 0, 0);
  header->setSpacing(8);
  header->addWidget(icon);
  header->addWidget(title);
  header->addStretch();
  header->addWidget(m_age);
  header->addWidget(m_toggle);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(12, 8, 8, 8);
  column->setSpacing(8);
  column->addWidget(m_header);
  column->addWidget(m_preview);
  applyExpanded();
}

void LatestScreenshotPanel::setExpanded(bool expanded) {
  if (expanded == m_expanded) return;
  m_expanded = expanded;
  applyExpanded();
}

void LatestScreenshotPanel::applyExpanded() {
  m_age->setVisible(m_expanded);
  m_preview->setVisible(m_expanded);
  m_toggle->setIcon(Icons::icon(m_expanded ? Icon::Remove : Icon::KeyboardArrowDown, Theme::kSecondaryText));
  const QString action = m_expanded ? QStringLiteral("Hide screenshot") : QStringLiteral("Show screenshot");
  m_toggle->setToolTip(action);
  m_toggle->setAccessibleName(action);
  // The preview's frame sits closer to the panel's edge than the header's words.
  layout()->setContentsMargins(12, 8, 8, m_expanded ? 12 : 8);
}

void LatestScreenshotPanel::setAgeText(const QString& text) {
  if (m_age->text() != text) m_age->setText(text);
}

QString LatestScreenshotPanel::ageText() const {
  return m_age->text();
}

void LatestScreenshotPanel::setScreenshot(const std::optional<QString>& path) {
  m_preview->setPath(path);
}

void LatestScreenshotPanel::paintEvent(QPaintEvent*) {
  Theme::paintPanel(this, Theme::kFaintFill, Theme::kFaintBorder, 12);
}

// The whole header folds the panel, not only its small toggle.
void LatestScreenshotPanel::mousePressEvent(QMouseEvent* event) {
  event->setAccepted(event->button() == Qt::LeftButton && m_header->geometry().contains(event->position().toPoint()));
}

void LatestScreenshotPanel::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && m_header->geometry().contains(event->position().toPoint())) {
    setExpanded(!m_expanded);
  }
}

}  // namespace vantrel
