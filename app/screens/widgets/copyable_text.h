#pragma once

#include <QWidget>

class QTextEdit;

namespace vantrel {

class AppButton;

// A piece of text the user has to carry elsewhere (an address to type into another browser): shown whole in a faint
// box, selectable, wrapped anywhere when it is one long word, with a "Copy" button beside it that puts it on the
// clipboard.
class CopyableText : public QWidget {
  Q_OBJECT

 public:
  explicit CopyableText(QWidget* parent = nullptr);

  void setText(const QString& text);
  QString text() const { return m_text; }

  QTextEdit* textArea() const { return m_area; }
  AppButton* copyButton() const { return m_copy; }

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 signals:
  // After the text was put on the clipboard, for the screen to confirm it.
  void copied();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void copy();
  void placeChildren();
  static int areaWidthFor(int width);
  int areaHeightFor(int areaWidth) const;

  QString m_text;
  QTextEdit* m_area;
  AppButton* m_copy;
};

}  // namespace vantrel
