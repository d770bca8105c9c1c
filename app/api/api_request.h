#pragma once

#include "core/json_fields.h"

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

// One request as it can be sent, and sent again after a refresh or for a retry. Services build it as a value:
//
//   client.send(ApiRequest::post("/api/v1/auth/desktop/poll").json(body).withoutToken())
//
// Every request goes with "Accept" and "Content-Type" both "application/json", except a form: it sets its own
// multipart content type.
struct ApiRequest {
  using Headers = QList<std::pair<QString, QString>>;

  static ApiRequest get(QString path);
  static ApiRequest post(QString path);
  ApiRequest json(Json body) &&;
  ApiRequest form(MultipartForm body) &&;
  // Sign-in requests go without the bearer token, whatever is stored.
  ApiRequest withoutToken() &&;

  QByteArray method;  // "GET" or "POST"
  QString path;       // under the service origin
  QUrl url;           // the origin and the path, set by the client that sends it
  // Header name → value, in the order they were set (logged in that order).
  Headers headers;
  std::optional<Json> jsonBody;
  std::shared_ptr<const MultipartForm> formBody;
  bool requiresToken = true;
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
