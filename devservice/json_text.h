#pragma once

#include "json.h"

#include <optional>
#include <string_view>

namespace vantrel::devservice {

// JSON text from a client. The parser itself copes with any nesting, but copying and writing a value recurse once per
// level, so a body of a million nested brackets would end the process; such text is refused before it is parsed.
class JsonText {
 public:
  static constexpr int kMaxDepth = 64;

  enum class Problem { None, Invalid, TooDeep };

  // The value, or none with the problem set.
  static std::optional<Json> parse(std::string_view text, Problem* problem = nullptr, int maxDepth = kMaxDepth);

 private:
  static bool nestsDeeperThan(std::string_view text, int maxDepth);
};

}  // namespace vantrel::devservice
