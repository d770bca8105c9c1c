#include "figures_row.h"

#include "screens/widgets/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace vantrel {
namespace {

// One half: the figure over its caption, centred.
QLabel* addFigure(QHBoxLayout* row, const QString& name, const QString& caption, QWidget* parent) {
  auto* value = new QLabel(parent);
  value->setObjectName(name + u"Value");
  value->setFont(Theme::font(20, QFont::Bold));
  value->setAlignment(Qt::AlignCenter);
  Theme::setTextColor(value, Theme::kText);
  // Fixed, so that a new figure repaints the label without laying out the row again.
  value->setFixedHeight(QFontMetrics(value->font()).height());
  value->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  auto* label = new QLabel(caption, parent);
  label->setObjectName(name + u"Label");
  label->setFont(Theme::font(12));
  label->setAlignment(Qt::AlignCenter);
  Theme::setTextColor(label, Theme::kDimText);

  auto* half = new QVBoxLayout;
  half->setSpacing(2);
  half->addStretch();
  half->addWidget(value);
  half->addWidget(label);
  half->addStretch();
  row->addLayout(half, 1);
  return value;
}

void setIfChanged(QLabel* label, const QString& text) {
  if (label->text() != text) label->setText(text);
}

}  // namespace

FiguresRow::FiguresRow(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TranslucentBackground);
  setFixedHeight(kHeight);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(1);
  m_today = addFigure(row, QStringLiteral("today"), QStringLiteral("Today"), this);
  m_screenshots = addFigure(row, QStringLiteral("screenshots"), QStringLiteral("Screenshots"), this);
}

void FiguresRow::setToday(const QString& text) {
  setIfChanged(m_today, text);
}

void FiguresRow::setScreenshots(int count) {
  setIfChanged(m_screenshots, QString::number(count));
}

QString FiguresRow::todayText() const {
  return m_today->text();
}

QString FiguresRow::screenshotsText() const {
  return m_screenshots->text();
}

void FiguresRow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setPen(Theme::kFaintBorder);
  const int x = width() / 2;
  painter.drawLine(x, 18, x, height() - 18);
}

}  // namespace vantrel
