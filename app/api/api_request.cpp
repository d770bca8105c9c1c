#include "api_request.h"

namespace vantrel {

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
  if (form) {
    QStringList parts;
    for (const auto& [name, value] : form->fields) parts << name % u": " % value;
    if (!form->filePath.isEmpty()) parts << form->fileField % u": <file " % form->filePath % u'>';
    return u"FormData{" % parts.join(u", ") % u'}';
  }
  return QStringLiteral("null");
}

}  // namespace vantrel
