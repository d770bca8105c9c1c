#include "dpapi_token_protector.h"

#include "dpapi_seal.h"

#include <QByteArray>

#include <stdexcept>

namespace vantrel {
namespace {

// Names the sealing, so that a value sealed some other way (a key-file seal copied from Linux) is told apart
// before any attempt to open it.
constexpr auto kPrefix = "dpapi1:";

}  // namespace

DpapiTokenProtector::DpapiTokenProtector() : m_userSid(win32::DpapiSeal::currentUserSid()) {}

QCoro::Task<QString> DpapiTokenProtector::protect(QString token) {
  const QByteArray plain = token.toUtf8();
  const auto sealed = win32::DpapiSeal::seal(std::string(plain.constData(), size_t(plain.size())), m_userSid);
  if (!sealed) throw std::runtime_error("Windows could not protect the token");
  co_return QLatin1String(kPrefix) +
      QString::fromLatin1(QByteArray::fromRawData(sealed->data(), qsizetype(sealed->size())).toBase64());
}

std::optional<QString> DpapiTokenProtector::unprotect(const QString& stored) {
  if (!stored.startsWith(QLatin1String(kPrefix))) return std::nullopt;
  const auto decoded = QByteArray::fromBase64Encoding(stored.mid(qsizetype(strlen(kPrefix))).toLatin1(),
                                                      QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) return std::nullopt;
  const auto plain =
      win32::DpapiSeal::open(std::string(decoded.decoded.constData(), size_t(decoded.decoded.size())), m_userSid);
  if (!plain) return std::nullopt;
  return QString::fromStdString(*plain);
}

}  // namespace vantrel
