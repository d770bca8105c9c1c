#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace vantrel {

// Where our images live in the Qt resource system, so no screen spells a resource path by hand.
// The illustrations share one style: light-violet line drawings on a faint violet disc.
class AssetPaths {
 public:
  // The application mark: a violet tile with a clock ring and a check.
  static QString logo();

  static QString authConfirmation();  // a browser window with a code and a check badge
  static QString success();           // a green check in a ring
  static QString successPurple();     // a white check on a violet disc, with sparkles
  static QString screenCapture();     // a monitor with a viewfinder
  static QString appUsage();          // four application tiles, one lit
  static QString browserActivity();   // a browser window with a globe
  static QString notification();      // a bell with a badge
  static QString trackTime();         // a stopwatch with a play mark
  static QString submitTimeSheet();   // a sheet with a check badge
  static QString screenShot();        // a picture inside capture corners
  static QString appBrowserUser();    // a window with a pointer
  static QString activityLevel();     // an activity trace over input bars
  static QString timeAttendance();    // a calendar with a clock

  // The notification area's clock, drawn once for each panel size it is offered at.
  static QList<int> trayClockSizes();
  static QString trayClock(int size);

  // Every illustration above (the logo and the tray clocks too), for checks that they all load.
  static QStringList all();
};

}  // namespace vantrel
