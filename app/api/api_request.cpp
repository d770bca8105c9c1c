#include "api_request.h"

namespace vantrel {
namespace {

ApiRequest::Headers jsonHeaders() {
  return {{QStringLiteral("Accept"), QStringLiteral("application/json")},
          {QStringLiteral("Content-Type"), QStringLiteral("application/json")}};
}

}  // namespace

ApiRequest ApiRequest::get(QString path) {
  ApiRequest request;
  request.method = "GET";
  request.path = std::move(path);
  request.headers = jsonHeaders();
  return request;
}

ApiRequest ApiRequest::post(QString path) {
  ApiRequest request;
  request.method = "POST";
  request.path = std::move(path);
  // A POST without a body (pause, resume, stop) still declares JSON, as the service expects of every call.
  request.headers = jsonHeaders();
  return request;
}

ApiRequest ApiRequest::json(Json body) && {
  jsonBody = std::move(body);
  headers = jsonHeaders();
  return std::move(*this);
}

ApiRequest ApiRequest::form(MultipartForm body) && {
  formBody = std::make_shared<const MultipartForm>(std::move(body));
  // The transport sets the multipart type with its boundary; an upload declares nothing else.
  headers.clear();
  return std::move(*this);
}

ApiRequest ApiRequest::withoutToken() && {
  requiresToken = false;
  return std::move(*this);
}

std::optional<QString> ApiRequest::header(const QString& name) const {
  for (const auto& [key, value] : headers) {
    if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
  }
  return std::nullopt;
}

void ApiRequest::setHeader(const QString& name, const QString& value) {
  for (auto& [key, existing] : headers) {
    if (key.compare(name, Qt::CaseInsensitive) == 0) {
      existing = value;
      return;
    }
  }
  headers.append({name, value});
}

void ApiRequest::removeHeader(const QString& name) {
  headers.removeIf([&](const auto& entry) { return entry.first.compare(name, Qt::CaseInsensitive) == 0; });
}

QString ApiRequest::bodyText() const {
  if (jsonBody) return JsonFields::textForm(*jsonBody);
  if (formBody) {
    QStringList parts;
    for (const auto& [name, value] : formBody->fields) parts << name % u": " % value;
    if (!formBody->filePath.isEmpty()) parts << formBody->fileField % u": <file " % formBody->filePath % u'>';
    return u"FormData{" % parts.join(u", ") % u'}';
  }
  return QStringLiteral("null");
}

}  // namespace vantrel
