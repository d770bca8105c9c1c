#pragma once

#include <QString>

#include <optional>

namespace vantrel {

class StepFailure;

// What a proxy did to a failed call, in the words the screens use: "The proxy proxy.example:3128 can't be reached",
// "The proxy proxy.example:3128 needs a sign-in". None when the failure was not the proxy's, so that the screen
// says its own line about the service.
class ProxyTrouble {
 public:
  static std::optional<QString> of(const StepFailure& failure);
};

}  // namespace vantrel
