#pragma once

#include <QCoroTask>

namespace vantrel {

// Whether the desktop starts the app by itself when the user signs in: the port the settings' switch drives. The
// desktop starts it with kFlag, and the app then opens to the tray where there is one.
class LoginStart {
 public:
  static constexpr char kFlag[] = "--autostart";

  virtual ~LoginStart() = default;

  // What the desktop will do at the next sign-in, read afresh: an entry that is not the app's own says no.
  virtual bool isOn() const = 0;
  // Throws, with a reason a user can act on, when the desktop's settings could not be changed; they are then as
  // they were.
  virtual QCoro::Task<> setOn(bool on) = 0;
};

}  // namespace vantrel
