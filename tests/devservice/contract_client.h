#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>

#include <chrono>

namespace vantrel::test {

// A plain synchronous HTTP client for the service's contract tests: every call is one fresh connection, so what a
// test sees is the service's answer alone.
class ContractClient {
 public:
  using Headers = QList<QPair<QByteArray, QByteArray>>;

  struct Part {
    QByteArray name;
    QByteArray content;
    QByteArray fileName;  // empty: a text field
    QByteArray contentType;
  };

  struct Reply {
    bool answered = false;  // false: no HTTP answer (connection dropped, time-out)
    int status = 0;
    QByteArray body;
    QJsonObject json;  // the body when it is a JSON object
    Headers headers;
    QByteArray header(const QByteArray& name) const;
    QString message() const { return json.value(QStringLiteral("message")).toString(); }
    QJsonObject data() const { return json.value(QStringLiteral("data")).toObject(); }
  };

  explicit ContractClient(const QString& origin);

  void setReadTimeout(std::chrono::milliseconds timeout) { m_readTimeout = timeout; }

  Reply get(const QString& path, const Headers& headers = {}) const;
  Reply post(const QString& path, const QByteArray& body, const QByteArray& contentType,
             const Headers& headers = {}) const;
  Reply postJson(const QString& path, const QJsonObject& body, const Headers& headers = {}) const;
  Reply postMultipart(const QString& path, const QList<Part>& parts, const Headers& headers = {}) const;

  static Headers bearer(const QString& token);

 private:
  QString m_host;
  int m_port = 0;
  std::chrono::milliseconds m_readTimeout{10000};
};

}  // namespace vantrel::test
