#include "request_body.h"

#include "http_error.h"
#include "json_text.h"

namespace vantrel::devservice {
namespace {

constexpr size_t kMaxParts = 32;

}  // namespace

RequestBody RequestBody::read(const httplib::Request& request, const httplib::ContentReader& reader,
                              httplib::Response& response) {
  RequestBody body;
  bool tooLarge = false;
  const auto counted = [&](size_t length) {
    body.m_size += length;
    tooLarge = tooLarge || body.m_size > kMaxBytes;
    return !tooLarge;
  };
  bool complete = false;
  if (request.is_multipart_form_data()) {
    body.m_multipart = true;
    complete = reader(
        [&](const httplib::MultipartFormData& header) {
          if (body.m_parts.size() == kMaxParts) return false;
          body.m_parts.push_back(FormPart{header.name, header.filename, header.content_type, {}});
          return true;
        },
        [&](const char* data, size_t length) {
          if (!counted(length) || body.m_parts.empty()) return false;
          body.m_parts.back().data.append(data, length);
          return true;
        });
  } else {
    complete = reader([&](const char* data, size_t length) {
      if (!counted(length)) return false;
      body.m_raw.append(data, length);
      return true;
    });
  }
  // The library refuses a declared Content-Length above the limit by itself and marks the response with 413.
  if (response.status == 413) tooLarge = true;
  response.status = -1;
  if (tooLarge) {
    body.m_outcome = Outcome::TooLarge;
  } else if (!complete) {
    body.m_outcome = Outcome::Unreadable;
  }
  if (body.m_outcome != Outcome::Read) {
    body.m_raw.clear();
    body.m_parts.clear();
  }
  return body;
}

RequestBody RequestBody::empty() {
  return RequestBody();
}

Json RequestBody::jsonObject() const {
  if (m_multipart) throw HttpError(400, "Request body must be a JSON object");
  if (m_raw.empty()) throw HttpError(400, "Request body is required");
  JsonText::Problem problem = JsonText::Problem::None;
  auto value = JsonText::parse(m_raw, &problem);
  if (problem == JsonText::Problem::TooDeep) {
    throw HttpError(400, "Request body is nested deeper than " + std::to_string(JsonText::kMaxDepth) + " levels");
  }
  if (!value) throw HttpError(400, "Request body is not valid JSON");
  if (!value->is_object()) throw HttpError(400, "Request body must be a JSON object");
  return std::move(*value);
}

std::map<std::string, std::string> RequestBody::formFields() const {
  httplib::Params params;
  httplib::detail::parse_query_text(m_raw, params);
  std::map<std::string, std::string> fields;
  for (const auto& [name, value] : params) fields.emplace(name, value);
  return fields;
}

}  // namespace vantrel::devservice
