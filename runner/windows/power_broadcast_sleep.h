#pragma once

#include "tracking/system_sleep.h"

#include <QAbstractNativeEventFilter>

class QWidget;

namespace vantrel {

// The machine's sleep as Windows tells the main window (WM_POWERBROADCAST): PBT_APMSUSPEND before it,
// PBT_APMRESUMEAUTOMATIC after it. Windows holds no sleep for a program: the app has the moment the message takes to
// handle, so ready() has nothing to let go, and a sleep with no warning (a power loss) is found on the clock.
class PowerBroadcastSleep final : public SystemSleep, public QAbstractNativeEventFilter {
 public:
  explicit PowerBroadcastSleep(QWidget& window);
  ~PowerBroadcastSleep() override;

  void ready() override {}
  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

 private:
  QWidget& m_window;
};

}  // namespace vantrel
