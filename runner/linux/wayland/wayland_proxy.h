#pragma once

#include <memory>

namespace vantrel {

// A client-side Wayland object that is destroyed with the request its protocol names for that (a release or
// destroy), so that the compositor lets go of it too.
template <typename Object, void (*destroy)(Object*)>
struct WaylandProxyDeleter {
  void operator()(Object* object) const { destroy(object); }
};

template <typename Object, void (*destroy)(Object*)>
using WaylandProxy = std::unique_ptr<Object, WaylandProxyDeleter<Object, destroy>>;

}  // namespace vantrel
