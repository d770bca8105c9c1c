#include "proxy_script_engine.h"

#include <dlfcn.h>

#include <initializer_list>

namespace vantrel {

void ProxyScriptEngine::keepLoadedToTheEnd() {
  // The versions libproxy's WebKit runner has been built against; RTLD_NOLOAD only finds one already loaded.
  for (const char* engine : {"libjavascriptcoregtk-4.0.so.18", "libjavascriptcoregtk-4.1.so.0"}) {
    dlopen(engine, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
  }
}

}  // namespace vantrel
