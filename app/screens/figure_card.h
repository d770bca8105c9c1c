#pragma once

#include <QWidget>

class QLabel;

namespace vantrel {

// One figure of an ended session on a faint panel: the value large in the monospaced face, its caption under it.
class FigureCard : public QWidget {
  Q_OBJECT

 public:
  // Child names: "<name>Value" and "<name>Label".
  FigureCard(const QString& name, const QString& caption, QWidget* parent = nullptr);

  void setValue(const QString& text);
  QString value() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QLabel* m_value;
};

}  // namespace vantrel
