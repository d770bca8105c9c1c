#pragma once

#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>
#include <stdexcept>
#include <string_view>

namespace vantrel {

using Json = nlohmann::ordered_json;

// A JSON value did not have the shape a model needs; the whole read fails with it.
class JsonReadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Readers for the field kinds of the service's and the stores' JSON. Absent and null give the
// default; a value of the wrong JSON type throws JsonReadError so that the whole read fails.
class JsonFields {
 public:
  // Deeper nesting than any body or record of ours reaches; text nested deeper is not read, so no walk over a
  // value (masking, dumping, readers) can run out of stack.
  static constexpr int kMaxDepth = 64;

  // Decodes text that must hold a JSON object (bodies, stored records).
  static Json parseObject(const QByteArray& text);
  // Decodes any JSON text; throws JsonReadError when it is not JSON or is nested deeper than kMaxDepth. The
  // error's text never quotes the input: it may hold a secret.
  static Json parse(const QByteArray& text);

  static std::optional<QString> optionalString(const Json& object, std::string_view key);
  static QString string(const Json& object, std::string_view key, const QString& fallback);
  // Any JSON number, truncated toward zero.
  static qint64 integer(const Json& object, std::string_view key, qint64 fallback);
  static std::optional<qint64> optionalInteger(const Json& object, std::string_view key);
  // Integers and fractions alike.
  static std::optional<double> optionalNumber(const Json& object, std::string_view key);
  static bool boolean(const Json& object, std::string_view key, bool fallback);
  static std::optional<bool> optionalBoolean(const Json& object, std::string_view key);

  // Lenient: absent, null or unparseable text gives the fallback; a non-text value still fails.
  static QDateTime dateTimeLenient(const Json& object, std::string_view key, const QDateTime& fallback);
  static std::optional<QDateTime> optionalDateTimeLenient(const Json& object, std::string_view key);
  // Strict: absent or null gives none; text that does not parse fails the read.
  static std::optional<QDateTime> optionalDateTimeStrict(const Json& object, std::string_view key);

  // The member when it is an object (or array); absent or null gives nullptr.
  static const Json* optionalObject(const Json& object, std::string_view key);
  static const Json* optionalArray(const Json& object, std::string_view key);

  // Throws JsonReadError naming `what` ("a project") when the value is not an object.
  static void requireObject(const Json& value, std::string_view what);
  // The text, or JSON null for none: how the written forms keep a member that may be missing.
  static Json textOrNull(const std::optional<QString>& value);

  // A value as text: a string as itself, anything else in its JSON form.
  static QString textForm(const Json& value);

  static QString toQString(const std::string& utf8) { return QString::fromUtf8(utf8.data(), qsizetype(utf8.size())); }
};

}  // namespace vantrel
