#include "message_bar.h"

#include "core/timers.h"
#include "theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

namespace vantrel {
namespace {

constexpr int kMargin = 12;
constexpr int kRadius = 8;

}  // namespace

MessageBar::MessageBar(Timers& timers, QWidget* host) : QWidget(host), m_timers(timers), m_label(new QLabel(this)) {
  setObjectName(QStringLiteral("messageBar"));
  setAttribute(Qt::WA_TranslucentBackground);
  m_label->setObjectName(QStringLiteral("messageBarText"));
  m_label->setWordWrap(true);
  Theme::applyTextStyle(m_label, TextStyle::Body);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(16, 12, 16, 12);
  layout->addWidget(m_label);
  host->installEventFilter(this);
  hide();
}

MessageBar::~MessageBar() = default;

void MessageBar::showMessage(const QString& text) {
  m_label->setText(text);
  place();
  raise();
  show();
  m_hideTimer = m_timers.singleShot(kShowFor, [this] { hide(); });
}

void MessageBar::dismiss() {
  m_hideTimer.reset();
  hide();
}

QString MessageBar::text() const {
  return m_label->text();
}

bool MessageBar::eventFilter(QObject* watched, QEvent* event) {
  // A hidden bar is placed when it is shown: laying out its text would read the fonts before the first frame.
  if (watched == parent() && event->type() == QEvent::Resize && !isHidden()) place();
  return QWidget::eventFilter(watched, event);
}

void MessageBar::place() {
  const QWidget* host = parentWidget();
  const int width = qMax(0, host->width() - 2 * kMargin);
  const int height = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width) : sizeHint().height();
  setGeometry(kMargin, host->height() - kMargin - height, width, height);
}

void MessageBar::paintEvent(QPaintEvent*) {
  Theme::paintPanel(this, Theme::kSurface, Theme::kFaintBorder, kRadius);
}

}  // namespace vantrel
