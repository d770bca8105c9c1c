#include "masking.h"

#include <algorithm>

namespace vantrel {
namespace {

void maskInPlace(nlohmann::ordered_json& value, std::initializer_list<std::string_view> keys) {
  if (value.is_object()) {
    for (auto& [key, member] : value.items()) {
      if (std::find(keys.begin(), keys.end(), key) != keys.end() && !member.is_null()) {
        member = std::string(Masking::kMask);
      } else {
        maskInPlace(member, keys);
      }
    }
  } else if (value.is_array()) {
    for (auto& element : value) maskInPlace(element, keys);
  }
}

}  // namespace

QString Masking::secret(const QString& value) {
  return value.isEmpty() ? QStringLiteral("<none>") : QString::fromLatin1(kMask.data(), kMask.size());
}

nlohmann::ordered_json Masking::members(nlohmann::ordered_json value, std::initializer_list<std::string_view> keys) {
  maskInPlace(value, keys);
  return value;
}

QString Masking::membersInText(const QString& jsonText, std::initializer_list<std::string_view> keys) {
  auto parsed = nlohmann::ordered_json::parse(jsonText.toStdString(), nullptr, false);
  if (parsed.is_discarded()) return jsonText;
  maskInPlace(parsed, keys);
  return QString::fromStdString(parsed.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

}  // namespace vantrel
