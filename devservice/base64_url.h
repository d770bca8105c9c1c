#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vantrel::devservice {

// The unpadded base64url form that JSON Web Tokens use.
class Base64Url {
 public:
  static std::string encode(std::string_view bytes);
  // None for anything that is not strict unpadded base64url.
  static std::optional<std::string> decode(std::string_view text);
};

}  // namespace vantrel::devservice
