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

  // The JSON text with the named members masked. Text that cannot be read as JSON says only its size and a
  // short excerpt with every token-like run masked: a body one stray byte away from JSON still carries its
  // tokens, and nothing says under which key.
  static QString membersInText(const QString& jsonText, std::initializer_list<std::string_view> keys);

  // The text with every run that could be a token masked: JWT shapes and long base64url runs.
  static QString tokenLikeRuns(QString text);

  // The text with the login of every address in it masked ("http://***@proxy:3128"): Qt's own messages name a proxy
  // by an address that carries the user, and a proxy variable's may carry the password too.
  static QString addressLogins(QString text);
};

}  // namespace vantrel
