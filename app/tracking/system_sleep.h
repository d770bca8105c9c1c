#pragma once

#include <QObject>

namespace vantrel {

// The machine's sleep as the desktop announces it. A desktop that lets a program hold a sleep back a moment (logind's
// delay lock) holds it from aboutToSleep() until ready(), or until its own bound passes; one that does not (a sudden
// power loss, a refused lock) may announce nothing at all, and the app finds that sleep on the clock afterwards.
class SystemSleep : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  // Lets an announced sleep go on; nothing when none waits.
  virtual void ready() = 0;

 signals:
  void aboutToSleep();
  void woke();
};

}  // namespace vantrel
