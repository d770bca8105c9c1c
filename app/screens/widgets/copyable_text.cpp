#include "copyable_text.h"

#include "accessible_role.h"
#include "app_button.h"
#include "theme.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTextDocument>
#include <QTextEdit>

namespace vantrel {
namespace {

constexpr int kRadius = 8;
constexpr int kPadding = 8;
constexpr int kTextInset = 12;
constexpr int kGap = 8;
constexpr QSize kCopySize{64, 30};
constexpr int kPreferredWidth = 312;

}  // namespace

CopyableText::CopyableText(QWidget* parent)
    : QWidget(parent), m_area(new QTextEdit(this)), m_copy(new AppButton(QStringLiteral("Copy"), this)) {
  // A box that holds the text and its button, read under the text's words.
  AccessibleRole::assign(this, QAccessible::Grouping);
  setAttribute(Qt::WA_TranslucentBackground);
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);

  // A text area rather than a label: a label wraps only between words, and an address is one long word that
  // would otherwise run off the window. What is selected and copied is the address itself, with no added breaks.
  m_area->setReadOnly(true);
  m_area->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  m_area->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  m_area->setLineWrapMode(QTextEdit::WidgetWidth);
  m_area->setFrameShape(QFrame::NoFrame);
  m_area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_area->setContextMenuPolicy(Qt::DefaultContextMenu);
  // The keyboard's way to the text is the Copy button; a stop in the text would hold the focus with no ring to show.
  m_area->setFocusPolicy(Qt::NoFocus);
  m_area->setFont(Theme::monoFont(12));
  m_area->document()->setDocumentMargin(0);
  m_area->viewport()->setAutoFillBackground(false);
  m_area->setStyleSheet(QStringLiteral("QTextEdit { background: transparent; color: #FFFFFF; }"));

  m_copy->setFillColor(Qt::transparent);
  m_copy->setBorderColor(Theme::kFaintBorder);
  m_copy->setContentColor(Theme::kLightAccent);
  m_copy->setFont(Theme::font(12, QFont::DemiBold));
  m_copy->setCornerRadius(6);
  m_copy->setFixedSize(kCopySize);
  m_copy->setOnTap([this] { copy(); });

  // Placed by hand (resizeEvent): the box's height follows the wrapped text, which a layout of a text area and a
  // button would not report to the layout around the box.
}

void CopyableText::setText(const QString& text) {
  if (text == m_text) return;
  m_text = text;
  m_area->setPlainText(text);
  setAccessibleName(text);
  m_area->setAccessibleName(text);
  updateGeometry();
  placeChildren();
}

int CopyableText::areaWidthFor(int width) {
  return qMax(1, width - kTextInset - kPadding - kGap - kCopySize.width());
}

int CopyableText::areaHeightFor(int areaWidth) const {
  // Laid out on a copy, so asking for a height never disturbs what is on display.
  std::unique_ptr<QTextDocument> probe(m_area->document()->clone());
  probe->setDefaultFont(m_area->font());
  QTextOption option = probe->defaultTextOption();
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  probe->setDefaultTextOption(option);
  probe->setTextWidth(areaWidth);
  return qCeil(probe->size().height());
}

int CopyableText::heightForWidth(int width) const {
  return qMax(areaHeightFor(areaWidthFor(width)), kCopySize.height()) + 2 * kPadding;
}

QSize CopyableText::sizeHint() const {
  return {kPreferredWidth, heightForWidth(kPreferredWidth)};
}

QSize CopyableText::minimumSizeHint() const {
  return {kTextInset + kPadding + kGap + kCopySize.width() + 40, kCopySize.height() + 2 * kPadding};
}

void CopyableText::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeChildren();
}

void CopyableText::placeChildren() {
  const int areaWidth = areaWidthFor(width());
  const int areaHeight = qMin(areaHeightFor(areaWidth), qMax(0, height() - 2 * kPadding));
  m_area->setGeometry(kTextInset, (height() - areaHeight) / 2, areaWidth, areaHeight);
  m_copy->setGeometry(width() - kPadding - kCopySize.width(), (height() - kCopySize.height()) / 2, kCopySize.width(),
                      kCopySize.height());
}

void CopyableText::copy() {
  QGuiApplication::clipboard()->setText(m_text);
  emit copied();
}

void CopyableText::paintEvent(QPaintEvent*) {
  Theme::paintPanel(this, Theme::kFaintFill, Theme::kFaintBorder, kRadius);
}

}  // namespace vantrel
