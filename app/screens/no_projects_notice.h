#pragma once

#include "screens/widgets/warning_card.h"

namespace vantrel {

// Why "Start Timer" cannot be used although the list loaded: the organisation assigned the user no project.
// There is nothing to do here but ask an admin, so the card offers no control.
class NoProjectsNotice : public WarningCard {
  Q_OBJECT

 public:
  explicit NoProjectsNotice(QWidget* parent = nullptr);
};

}  // namespace vantrel
