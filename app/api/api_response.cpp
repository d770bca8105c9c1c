#include "api_response.h"

namespace vantrel {

ApiResponse ApiResponse::parse(const QString& body) {
  return fromJson(JsonFields::parseObject(body.toUtf8()));
}

ApiResponse ApiResponse::fromJson(const Json& object) {
  if (!object.is_object()) throw JsonReadError("expected a JSON object");
  ApiResponse response;
  response.success = JsonFields::optionalBoolean(object, "success");
  response.statusCode = JsonFields::optionalInteger(object, "statusCode");
  const auto message = object.find("message");
  if (message != object.end() && !message->is_null()) {
    if (message->is_array()) {
      if (!message->empty()) response.message = JsonFields::textForm(message->front());
    } else {
      response.message = JsonFields::textForm(*message);
    }
  }
  return response;
}

}  // namespace vantrel
