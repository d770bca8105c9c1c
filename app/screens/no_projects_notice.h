#pragma once

#include <QWidget>

namespace vantrel {

// Why "Start Timer" cannot be used although the list loaded: the organisation assigned the user no project.
// There is nothing to do here but ask an admin, so the card offers no control.
class NoProjectsNotice : public QWidget {
  Q_OBJECT

 public:
  explicit NoProjectsNotice(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace vantrel
