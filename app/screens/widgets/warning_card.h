#pragma once

#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

namespace vantrel {

class Paragraph;

// An amber-framed card that says something needs the user's attention: an info icon, a title and a text, with
// room at the right of the title row (a close control) and below the text (buttons). Its parts are named after
// `name`: "<name>Icon", "<name>Title", "<name>Text".
class WarningCard : public QWidget {
  Q_OBJECT

 public:
  WarningCard(const QString& name, const QString& title, const QString& text, QWidget* parent = nullptr);

  void setTitle(const QString& title);
  // An empty text leaves the title alone.
  void setText(const QString& text);
  // At the right end of the title row.
  void addToTitleRow(QWidget* widget);
  // Under the text, across the card.
  void addBelow(QLayout* layout);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QLabel* m_heading;
  Paragraph* m_body;
  QHBoxLayout* m_titleRow;
  QVBoxLayout* m_column;
};

}  // namespace vantrel
