#pragma once

#include <QColor>
#include <QStringList>
#include <QWidget>

namespace vantrel {

// Left-aligned text wrapped into at most a given number of lines; when it needs more, the last line ends in an
// ellipsis. For names that come from the service and may be of any length: they must not push a row or a field
// taller than its design.
class ClampedText : public QWidget {
  Q_OBJECT

 public:
  explicit ClampedText(const QString& text = {}, int maxLines = 2, QWidget* parent = nullptr);

  // Line breaks in the text are read as spaces.
  void setText(const QString& text);
  QString text() const { return m_text; }

  void setColor(const QColor& color);
  QColor color() const { return m_color; }

  // The lines as drawn at the widget's width.
  QStringList visibleLines() const { return linesFor(width()); }

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  QStringList linesFor(int width) const;

  QString m_text;
  int m_maxLines;
  QColor m_color;
};

}  // namespace vantrel
