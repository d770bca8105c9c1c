#pragma once

#include <QString>
#include <QWidget>

namespace vantrel {

// A round badge with a person's initials (or "?") in place of a picture.
class InitialsAvatar : public QWidget {
  Q_OBJECT

 public:
  explicit InitialsAvatar(int diameter, QWidget* parent = nullptr);

  void setText(const QString& text);
  QString text() const { return m_text; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString m_text;
};

}  // namespace vantrel
