#pragma once

namespace vantrel::win32 {

// Where a windowed program's standard output goes. Started from a command prompt, it writes to that prompt's
// console; started under a debugger without one, it gets a console of its own so that its output is seen;
// started from the Start menu, it has no console at all (a window popping up beside the app would alarm users).
class ConsoleAttach {
 public:
  enum class Outcome { AttachedToParent, Allocated, None };

  // Run once at start, before anything writes to the standard streams.
  static Outcome attach();
};

}  // namespace vantrel::win32
