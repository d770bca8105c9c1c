#pragma once

#include "json.h"

#include <optional>
#include <string>

namespace vantrel::devservice {

// Reads the members of a request body; a missing member (where one is needed), one of the wrong type or one out of
// range is a 400 that names the member.
class BodyFields {
 public:
  static std::string requiredString(const Json& object, const std::string& name, size_t maxBytes);
  static std::optional<std::string> optionalString(const Json& object, const std::string& name, size_t maxBytes);
  static std::optional<long long> optionalInteger(const Json& object, const std::string& name, long long min,
                                                  long long max);
  static std::optional<bool> optionalBoolean(const Json& object, const std::string& name);

  static bool isUtf8(const std::string& text);
};

}  // namespace vantrel::devservice
