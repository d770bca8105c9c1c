#pragma once

#include "json_fields.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>
#include <utility>

namespace vantrel {

// A multipart form body: text fields in order, then one file read when the request is sent.
struct MultipartForm {
  QList<std::pair<QString, QString>> fields;
  QString fileField;
  QString filePath;  // empty: no file part
};

// One request as it can be sent, and sent again after a refresh or for a retry.
struct ApiRequest {
  QByteArray method;  // "GET" or "POST"
  QUrl url;
  // Header name → value, in the order they were set (logged in that order).
  QList<std::pair<QString, QString>> headers;
  std::optional<Json> jsonBody;
  std::shared_ptr<const MultipartForm> form;
  // Per-request extra data: how often this request has been retried after a time-out.
  int retryCount = 0;
  // Sent again with a fresh token after a refresh: a second 401 goes to its caller.
  bool resentAfterRefresh = false;

  std::optional<QString> header(const QString& name) const;
  void setHeader(const QString& name, const QString& value);
  void removeHeader(const QString& name);
  // The body as the request log shows it: "null" when there is none.
  QString bodyText() const;
};

}  // namespace vantrel
