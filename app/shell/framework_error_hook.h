#pragma once

namespace vantrel {

// Sends Qt's critical and fatal messages to error reporting, then on to the handler that was
// installed before (which prints them as usual).
class FrameworkErrorHook {
 public:
  static void install();
};

}  // namespace vantrel
