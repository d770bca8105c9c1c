#include "body_fields.h"

#include "http_error.h"

namespace vantrel::devservice {

std::string BodyFields::requiredString(const Json& object, const std::string& name, size_t maxBytes) {
  auto value = optionalString(object, name, maxBytes);
  if (!value) throw HttpError(400, name + " is required");
  return *value;
}

std::optional<std::string> BodyFields::optionalString(const Json& object, const std::string& name, size_t maxBytes) {
  const auto member = object.find(name);
  if (member == object.end() || member->is_null()) return std::nullopt;
  if (!member->is_string()) throw HttpError(400, name + " must be a string");
  std::string value = member->get<std::string>();
  if (value.size() > maxBytes) throw HttpError(400, name + " is too long");
  return value;
}

std::optional<long long> BodyFields::optionalInteger(const Json& object, const std::string& name, long long min,
                                                     long long max) {
  const auto member = object.find(name);
  if (member == object.end() || member->is_null()) return std::nullopt;
  if (!member->is_number_integer() ||
      (member->is_number_unsigned() && member->get<unsigned long long>() > 1ULL << 62)) {
    throw HttpError(400, name + " must be an integer");
  }
  const long long value = member->get<long long>();
  if (value < min || value > max) {
    throw HttpError(400, name + " must be between " + std::to_string(min) + " and " + std::to_string(max));
  }
  return value;
}

std::optional<bool> BodyFields::optionalBoolean(const Json& object, const std::string& name) {
  const auto member = object.find(name);
  if (member == object.end() || member->is_null()) return std::nullopt;
  if (!member->is_boolean()) throw HttpError(400, name + " must be true or false");
  return member->get<bool>();
}

bool BodyFields::isUtf8(const std::string& text) {
  try {
    (void)Json(text).dump();
    return true;
  } catch (const Json::exception&) {
    return false;
  }
}

}  // namespace vantrel::devservice
