#pragma once

#include "core/json_fields.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

namespace vantrel {

// The plain envelope of the service's answers. Parsing throws JsonReadError when the body is not a
// JSON object or a member has the wrong type.
struct ApiResponse {
  std::optional<bool> success;
  std::optional<qint64> statusCode;
  std::optional<QString> message;

  static ApiResponse parse(const QString& body);
  static ApiResponse fromJson(const Json& object);
};

// The envelope whose "data" object an owner's model reads.
template <class T>
struct DataEnvelope {
  std::optional<bool> success;
  std::optional<T> data;
  std::optional<QDateTime> timestamp;

  static DataEnvelope parse(const QString& body, const std::function<T(const Json&)>& parseData) {
    const Json object = JsonFields::parseObject(body.toUtf8());
    DataEnvelope envelope;
    envelope.success = JsonFields::optionalBoolean(object, "success");
    if (const Json* data = JsonFields::optionalObject(object, "data")) envelope.data = parseData(*data);
    envelope.timestamp = JsonFields::optionalDateTimeStrict(object, "timestamp");
    return envelope;
  }
};

}  // namespace vantrel
