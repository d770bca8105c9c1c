#pragma once

#include "screens/widgets/screen.h"

#include <QCoroTask>

namespace vantrel {

class AppButton;

// What the employer's workspace records, said plainly once before the first session. Confirming it is
// remembered, and from then on onboarding goes straight home.
class MonitoringDisclosureScreen : public Screen {
  Q_OBJECT

 public:
  explicit MonitoringDisclosureScreen(Navigator& navigator);

 private:
  static QCoro::Task<> confirm(MonitoringDisclosureScreen* screen);

  AppButton* m_understand;
};

}  // namespace vantrel
