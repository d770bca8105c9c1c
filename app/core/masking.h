#pragma once

#include <nlohmann/json.hpp>

#include <QString>

#include <initializer_list>
#include <string_view>

namespace vantrel {

// Secrets never reach a log line: these build the masked forms that log lines show instead.
class Masking {
 public:
  static constexpr std::string_view kMask = "***";

  // A token value as a log line may show it: only whether there was one.
  static QString secret(const QString& value);

  // A copy of the JSON value with the named members masked at every depth.
  static nlohmann::ordered_json members(nlohmann::ordered_json value, std::initializer_list<std::string_view> keys);

  // The JSON text with the named members masked; text that is not JSON is returned unchanged.
  static QString membersInText(const QString& jsonText, std::initializer_list<std::string_view> keys);
};

}  // namespace vantrel
