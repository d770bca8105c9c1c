#include "json_text.h"

namespace vantrel::devservice {

bool JsonText::nestsDeeperThan(std::string_view text, int maxDepth) {
  int depth = 0;
  bool inString = false;
  bool escaped = false;
  for (const char c : text) {
    if (inString) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > maxDepth) return true;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return false;
}

std::optional<Json> JsonText::parse(std::string_view text, Problem* problem, int maxDepth) {
  const auto fail = [&](Problem reason) -> std::optional<Json> {
    if (problem) *problem = reason;
    return std::nullopt;
  };
  if (nestsDeeperThan(text, maxDepth)) return fail(Problem::TooDeep);
  Json value = Json::parse(text, nullptr, false);
  if (value.is_discarded()) return fail(Problem::Invalid);
  if (problem) *problem = Problem::None;
  return value;
}

}  // namespace vantrel::devservice
