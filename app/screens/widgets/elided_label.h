#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

namespace vantrel {

// One line of text that never asks for more width than it is given: what does not fit is cut with an ellipsis.
// For names and addresses that come from the service, which must not widen a card or push the window wider.
class ElidedLabel : public QWidget {
  Q_OBJECT

 public:
  explicit ElidedLabel(const QString& text = {}, QWidget* parent = nullptr);

  void setText(const QString& text);
  // The whole text, cut or not.
  QString text() const { return m_text; }
  // What is drawn at the current width.
  QString shownText() const;

  void setColor(const QColor& color);
  QColor color() const { return m_color; }
  // Horizontal alignment; the line is always centred vertically.
  void setAlignment(Qt::Alignment alignment);
  // Where the ellipsis goes: an address keeps its domain with Qt::ElideMiddle.
  void setElideMode(Qt::TextElideMode mode);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  QString m_text;
  QColor m_color;
  Qt::Alignment m_alignment = Qt::AlignLeft;
  Qt::TextElideMode m_elideMode = Qt::ElideRight;
};

}  // namespace vantrel
