#include "key_file_token_protector.h"

#include "shell/app_paths.h"

#include <sodium.h>

#include <QDir>
#include <QFile>

#include <stdexcept>

namespace vantrel {
namespace {

constexpr auto kPrefix = "sbx1:";

void ensureSodium() {
  if (sodium_init() < 0) throw std::runtime_error("the crypto library could not start");
}

}  // namespace

const KeyFileTokenProtector::Key* KeyFileTokenProtector::key(bool create) {
  if (m_key) return &*m_key;
  ensureSodium();
  const auto directory = m_paths.applicationSupportDirectory();
  if (!directory) {
    if (create) throw std::runtime_error("Unable to get application support directory");
    return nullptr;
  }
  const QString path = QDir(*directory).filePath(QLatin1String(kKeyFileName));
  QFile file(path);
  if (file.open(QIODevice::ReadOnly)) {
    const QByteArray bytes = file.readAll();
    if (bytes.size() == qsizetype(sizeof(Key))) {
      Key loaded;
      std::copy(bytes.begin(), bytes.end(), loaded.begin());
      m_key = loaded;
      return &*m_key;
    }
    if (!create) return nullptr;
    file.close();
    // A damaged key opens nothing; a new one at least protects what is saved from now on.
    QFile::remove(path);
  } else if (!create) {
    return nullptr;
  }

  Key fresh;
  randombytes_buf(fresh.data(), fresh.size());
  QDir().mkpath(*directory);
  QFile out(path);
  // Created owner-only from the first byte, and never over an existing file.
  if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
      out.write(reinterpret_cast<const char*>(fresh.data()), qint64(fresh.size())) != qint64(fresh.size()) ||
      !out.flush()) {
    throw std::runtime_error("cannot write the token key file: " + out.errorString().toStdString());
  }
  m_key = fresh;
  sodium_memzero(fresh.data(), fresh.size());
  return &*m_key;
}

QString KeyFileTokenProtector::protect(const QString& token) {
  const Key* secret = key(true);
  const QByteArray plain = token.toUtf8();
  QByteArray sealed(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size(), Qt::Uninitialized);
  auto* nonce = reinterpret_cast<unsigned char*>(sealed.data());
  randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
  crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char*>(plain.constData()),
                        plain.size(), nonce, secret->data());
  return QLatin1String(kPrefix) + QString::fromLatin1(sealed.toBase64());
}

std::optional<QString> KeyFileTokenProtector::unprotect(const QString& stored) {
  if (!stored.startsWith(QLatin1String(kPrefix))) return std::nullopt;
  const auto decoded = QByteArray::fromBase64Encoding(stored.mid(int(strlen(kPrefix))).toLatin1(),
                                                      QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded || decoded.decoded.size() < qsizetype(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES)) {
    return std::nullopt;
  }
  const Key* secret = key(false);
  if (!secret) return std::nullopt;
  const auto* nonce = reinterpret_cast<const unsigned char*>(decoded.decoded.constData());
  const auto* cipher = nonce + crypto_secretbox_NONCEBYTES;
  const qsizetype cipherSize = decoded.decoded.size() - qsizetype(crypto_secretbox_NONCEBYTES);
  QByteArray plain(cipherSize - qsizetype(crypto_secretbox_MACBYTES), Qt::Uninitialized);
  if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()), cipher, cipherSize, nonce,
                                 secret->data()) != 0) {
    return std::nullopt;
  }
  return QString::fromUtf8(plain);
}

}  // namespace vantrel
