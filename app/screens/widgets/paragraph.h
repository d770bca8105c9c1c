#pragma once

#include <QColor>
#include <QTextLayout>
#include <QWidget>

namespace vantrel {

// Wrapped text with a set line height (a multiple of the font's pixel size, as designers give it), centred
// by default. A "\n" in the text always breaks the line. Unlike QLabel it keeps its lines evenly spaced
// whatever the font's own leading, and reports the height it needs for a width, so layouts give it room.
class Paragraph : public QWidget {
  Q_OBJECT

 public:
  explicit Paragraph(const QString& text = {}, QWidget* parent = nullptr);

  void setText(const QString& text);
  QString text() const { return m_text; }

  void setColor(const QColor& color);
  QColor color() const { return m_color; }

  // 0 keeps the font's natural line spacing.
  void setLineHeight(qreal factor);
  void setAlignment(Qt::Alignment alignment);

  // One stretch of the text drawn in another colour (a name inside a greeting); a length of 0 clears it.
  void setHighlight(int start, int length, const QColor& color);
  QColor colorAt(int position) const;

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  // Lays the text out for the width and returns the total height.
  qreal layoutFor(QTextLayout& layout, qreal width) const;
  qreal lineBox() const;

  QString m_text;
  QColor m_color;
  qreal m_lineHeight = 0;
  Qt::Alignment m_alignment = Qt::AlignHCenter;
  int m_highlightStart = 0;
  int m_highlightLength = 0;
  QColor m_highlightColor;
};

}  // namespace vantrel
