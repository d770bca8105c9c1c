#include "contract_client.h"

#include <httplib.h>

#include <QJsonDocument>
#include <QUrl>

namespace vantrel::test {
namespace {

httplib::Headers toLibrary(const ContractClient::Headers& headers) {
  httplib::Headers converted;
  for (const auto& [name, value] : headers) converted.emplace(name.toStdString(), value.toStdString());
  return converted;
}

ContractClient::Reply fromLibrary(const httplib::Result& result) {
  ContractClient::Reply reply;
  if (!result) return reply;
  reply.answered = true;
  reply.status = result->status;
  reply.body = QByteArray::fromStdString(result->body);
  reply.json = QJsonDocument::fromJson(reply.body).object();
  for (const auto& [name, value] : result->headers) {
    reply.headers.append({QByteArray::fromStdString(name), QByteArray::fromStdString(value)});
  }
  return reply;
}

}  // namespace

QByteArray ContractClient::Reply::header(const QByteArray& name) const {
  for (const auto& [key, value] : headers) {
    if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
  }
  return {};
}

ContractClient::ContractClient(const QString& origin) {
  const QUrl url(origin);
  m_host = url.host();
  m_port = url.port();
}

ContractClient::Headers ContractClient::bearer(const QString& token) {
  return {{"Authorization", "Bearer " + token.toUtf8()}};
}

ContractClient::Reply ContractClient::get(const QString& path, const Headers& headers) const {
  httplib::Client client(m_host.toStdString(), m_port);
  client.set_read_timeout(m_readTimeout);
  return fromLibrary(client.Get(path.toStdString(), toLibrary(headers)));
}

ContractClient::Reply ContractClient::post(const QString& path, const QByteArray& body, const QByteArray& contentType,
                                           const Headers& headers) const {
  httplib::Client client(m_host.toStdString(), m_port);
  client.set_read_timeout(m_readTimeout);
  return fromLibrary(
      client.Post(path.toStdString(), toLibrary(headers), body.toStdString(), contentType.toStdString()));
}

ContractClient::Reply ContractClient::postJson(const QString& path, const QJsonObject& body,
                                               const Headers& headers) const {
  return post(path, QJsonDocument(body).toJson(QJsonDocument::Compact), "application/json", headers);
}

ContractClient::Reply ContractClient::postMultipart(const QString& path, const QList<Part>& parts,
                                                    const Headers& headers) const {
  httplib::MultipartFormDataItems items;
  for (const Part& part : parts) {
    items.push_back({part.name.toStdString(), part.content.toStdString(), part.fileName.toStdString(),
                     part.contentType.toStdString()});
  }
  httplib::Client client(m_host.toStdString(), m_port);
  client.set_read_timeout(m_readTimeout);
  return fromLibrary(client.Post(path.toStdString(), toLibrary(headers), items));
}

}  // namespace vantrel::test
