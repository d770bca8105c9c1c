#include "no_projects_notice.h"

#include "screens/widgets/icons.h"
#include "screens/widgets/paragraph.h"
#include "screens/widgets/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace vantrel {
namespace {

constexpr QColor kFill{0xF5, 0x9E, 0x31, 0x14};    // amber at 8 %
constexpr QColor kBorder{0xF5, 0x9E, 0x31, 0x66};  // amber at 40 %

}  // namespace

NoProjectsNotice::NoProjectsNotice(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("noProjectsNotice"));
  setAttribute(Qt::WA_TranslucentBackground);

  auto* icon = new QLabel(Icons::glyph(Icon::Info), this);
  icon->setObjectName(QStringLiteral("noProjectsIcon"));
  icon->setFont(Icons::font(20));
  icon->setFixedSize(20, 20);
  icon->setAlignment(Qt::AlignCenter);
  Theme::setTextColor(icon, Theme::kAmber);

  auto* title = new QLabel(QStringLiteral("No projects assigned"), this);
  title->setObjectName(QStringLiteral("noProjectsTitle"));
  title->setFont(Theme::font(14, QFont::DemiBold));
  Theme::setTextColor(title, Theme::kText);
  auto* text =
      new Paragraph(QStringLiteral("Contact your admin to be assigned a project before you can start tracking."), this);
  text->setObjectName(QStringLiteral("noProjectsText"));
  text->setFont(Theme::font(12));
  text->setColor(Theme::kSecondaryText);
  text->setLineHeight(1.4);
  text->setAlignment(Qt::AlignLeft);

  auto* texts = new QVBoxLayout;
  texts->setSpacing(4);
  texts->addWidget(title);
  texts->addWidget(text);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(14, 12, 14, 12);
  row->setSpacing(12);
  row->addWidget(icon, 0, Qt::AlignTop);
  row->addLayout(texts, 1);
}

void NoProjectsNotice::paintEvent(QPaintEvent*) {
  Theme::paintPanel(this, kFill, kBorder, 12);
}

}  // namespace vantrel
