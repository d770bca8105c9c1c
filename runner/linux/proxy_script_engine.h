#pragma once

namespace vantrel {

// Qt reads PAC files through libproxy, whose script runner loads WebKit's JavaScriptCore into the process. At exit
// libproxy unloads the runner, and with it JavaScriptCore, before its thread ends; that thread's JavaScriptCore
// data is then destroyed by code no longer there, and the program crashes on its way out.
class ProxyScriptEngine {
 public:
  // Keeps JavaScriptCore in the process until the very end, where a PAC file has loaded it; does nothing (and
  // loads nothing) where none did. Called once the program's work is over, before the process exits.
  static void keepLoadedToTheEnd();
};

}  // namespace vantrel
