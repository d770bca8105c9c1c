#include "json_fields.h"

#include "date_time_forms.h"

#include <cmath>
#include <limits>

namespace vantrel {
namespace {

[[noreturn]] void wrongType(std::string_view key, const char* expected, const Json& value) {
  throw JsonReadError("\"" + std::string(key) + "\" must be " + expected + ", got " + value.type_name());
}

// The member, or nullptr when it is absent or null.
const Json* member(const Json& object, std::string_view key) {
  if (!object.is_object()) throw JsonReadError(std::string("expected an object, got ") + object.type_name());
  const auto found = object.find(key);
  if (found == object.end() || found->is_null()) return nullptr;
  return &*found;
}

// The library's parse errors end with "; last read: '<the text around the fault>'", which may be a token.
std::string withoutQuotedInput(std::string message) {
  const auto quote = message.find("; last read:");
  if (quote != std::string::npos) message.erase(quote);
  return message;
}

}  // namespace

Json JsonFields::parse(const QByteArray& text) {
  // Throwing from the callback stops the parse at the first level too deep, before the rest is read.
  const Json::parser_callback_t boundDepth = [](int depth, Json::parse_event_t event, Json&) {
    if (event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start) {
      if (depth >= kMaxDepth) throw JsonReadError("JSON nested deeper than " + std::to_string(kMaxDepth) + " levels");
    }
    return true;
  };
  try {
    return Json::parse(text.constBegin(), text.constEnd(), boundDepth);
  } catch (const Json::exception& error) {
    throw JsonReadError(withoutQuotedInput(error.what()));
  }
}

Json JsonFields::parseObject(const QByteArray& text) {
  Json value = parse(text);
  if (!value.is_object()) throw JsonReadError(std::string("expected a JSON object, got ") + value.type_name());
  return value;
}

void JsonFields::requireObject(const Json& value, std::string_view what) {
  if (!value.is_object()) throw JsonReadError(std::string(what) + " must be an object, got " + value.type_name());
}

Json JsonFields::textOrNull(const std::optional<QString>& value) {
  return value ? Json(value->toStdString()) : Json();
}

std::optional<QString> JsonFields::optionalString(const Json& object, std::string_view key) {
  const Json* value = member(object, key);
  if (!value) return std::nullopt;
  if (!value->is_string()) wrongType(key, "a string", *value);
  return toQString(value->get_ref<const std::string&>());
}

QString JsonFields::string(const Json& object, std::string_view key, const QString& fallback) {
  return optionalString(object, key).value_or(fallback);
}

std::optional<qint64> JsonFields::optionalInteger(const Json& object, std::string_view key) {
  const Json* value = member(object, key);
  if (!value) return std::nullopt;
  if (value->is_number_unsigned()) {
    if (value->get<quint64>() > quint64(std::numeric_limits<qint64>::max()))
      wrongType(key, "a number in range", *value);
    return qint64(value->get<quint64>());
  }
  if (value->is_number_integer()) return value->get<qint64>();
  if (!value->is_number()) wrongType(key, "a number", *value);
  const double number = std::trunc(value->get<double>());
  if (!std::isfinite(number) || std::fabs(number) > 9.0e18) wrongType(key, "a number in range", *value);
  return static_cast<qint64>(number);
}

qint64 JsonFields::integer(const Json& object, std::string_view key, qint64 fallback) {
  return optionalInteger(object, key).value_or(fallback);
}

std::optional<double> JsonFields::optionalNumber(const Json& object, std::string_view key) {
  const Json* value = member(object, key);
  if (!value) return std::nullopt;
  if (!value->is_number()) wrongType(key, "a number", *value);
  return value->get<double>();
}

std::optional<bool> JsonFields::optionalBoolean(const Json& object, std::string_view key) {
  const Json* value = member(object, key);
  if (!value) return std::nullopt;
  if (!value->is_boolean()) wrongType(key, "a boolean", *value);
  return value->get<bool>();
}

bool JsonFields::boolean(const Json& object, std::string_view key, bool fallback) {
  return optionalBoolean(object, key).value_or(fallback);
}

std::optional<QDateTime> JsonFields::optionalDateTimeLenient(const Json& object, std::string_view key) {
  const auto text = optionalString(object, key);
  return text ? DateTimeForms::parse(*text) : std::nullopt;
}

QDateTime JsonFields::dateTimeLenient(const Json& object, std::string_view key, const QDateTime& fallback) {
  return optionalDateTimeLenient(object, key).value_or(fallback);
}

std::optional<QDateTime> JsonFields::optionalDateTimeStrict(const Json& object, std::string_view key) {
  const auto text = optionalString(object, key);
  if (!text) return std::nullopt;
  auto parsed = DateTimeForms::parse(*text);
  // The text is not quoted: it is the service's, and the error ends up in logs and reports.
  if (!parsed) throw JsonReadError("\"" + std::string(key) + "\" is not a date-time");
  return parsed;
}

const Json* JsonFields::optionalObject(const Json& object, std::string_view key) {
  const Json* value = member(object, key);
  if (value && !value->is_object()) wrongType(key, "an object", *value);
  return value;
}

const Json* JsonFields::optionalArray(const Json& object, std::string_view key) {
  const Json* value = member(object, key);
  if (value && !value->is_array()) wrongType(key, "an array", *value);
  return value;
}

QString JsonFields::textForm(const Json& value) {
  if (value.is_string()) return toQString(value.get_ref<const std::string&>());
  return toQString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

}  // namespace vantrel
