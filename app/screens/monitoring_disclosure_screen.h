#pragma once

#include "screens/widgets/screen.h"

#include <QCoroTask>
#include <QList>

namespace vantrel {

class AppButton;
class DisclosureItemCard;

// What the employer's workspace records, said plainly once before the first session. Confirming it is
// remembered, and from then on onboarding goes straight home. What this desktop does not let the app record is
// said on its item.
class MonitoringDisclosureScreen : public Screen {
  Q_OBJECT

 public:
  explicit MonitoringDisclosureScreen(Navigator& navigator);

 protected:
  void onFirstFrame() override;

 private:
  void showLimits();

  static QCoro::Task<> confirm(MonitoringDisclosureScreen* screen);

  AppButton* m_understand;
  QList<DisclosureItemCard*> m_items;
};

}  // namespace vantrel
