#include "secret_box_token_protector.h"

#include "core/error_reporting.h"
#include "core/logger.h"
#include "core/timers.h"
#include "keychain.h"

#include <sodium.h>

#include <stdexcept>

using namespace std::chrono_literals;

namespace vantrel {
namespace {

const QString kTag = QStringLiteral("TokenProtector");
constexpr auto kPrefix = "sbx1:";
// A keychain daemon started with the login may not be up yet when the app starts with it.
constexpr auto kKeychainRetryPause = 2s;

void ensureSodium() {
  if (sodium_init() < 0) throw std::runtime_error("the crypto library could not start");
}

QByteArray bytesOf(const TokenKeyFile::Key& key) {
  return QByteArray(reinterpret_cast<const char*>(key.data()), qsizetype(key.size()));
}

std::optional<TokenKeyFile::Key> keyOf(const QByteArray& bytes) {
  if (bytes.size() != qsizetype(sizeof(TokenKeyFile::Key))) return std::nullopt;
  TokenKeyFile::Key key;
  std::copy(bytes.begin(), bytes.end(), key.begin());
  return key;
}

}  // namespace

void SecretBoxTokenProtector::settle(Home home) {
  if (home == Home::OutOfReach && m_home != home) {
    log(kTag, QStringLiteral("no keychain answered and there is no key file: stored tokens cannot be opened now"));
  }
  m_home = home;
}

void SecretBoxTokenProtector::tellWhereTheKeyIs() {
  if (!m_key || m_told == m_home) return;
  m_told = m_home;
  log(kTag, m_home == Home::Keychain ? QStringLiteral("the tokens' key is kept in the keychain")
                                     : QStringLiteral("the tokens' key is kept in the key file"));
}

void SecretBoxTokenProtector::useKeyFile() {
  m_key = m_file.read();
  settle(Home::File);
}

QCoro::Task<> SecretBoxTokenProtector::lookUp(bool patient) {
  if (m_home == Home::Keychain || m_home == Home::File) co_return;
  // A key file holds the newest key: it opens the tokens at once, whatever the keychain answers, and a keychain that
  // answers late or never does not hold up the start. Moving it in is the background's work.
  if (!m_keychain) {
    useKeyFile();
    co_return;
  }
  if (const auto fromFile = m_file.read()) {
    m_key = fromFile;
    settle(Home::File);
    startDetached(moveKeyFileIn(this, m_alive), kTag);
    co_return;
  }
  Keychain::Entry entry = co_await m_keychain->read();
  if (entry.answer == Keychain::Answer::NoAnswer && patient) {
    co_await m_timers->sleep(kKeychainRetryPause);
    entry = co_await m_keychain->read();
  }
  if (entry.answer == Keychain::Answer::NoAnswer) {
    settle(Home::OutOfReach);
    co_return;
  }
  // A file that holds no key opens nothing.
  m_file.remove();
  m_key = entry.answer == Keychain::Answer::Found ? keyOf(entry.secret) : std::nullopt;
  settle(Home::Keychain);
}

QCoro::Task<> SecretBoxTokenProtector::moveKeyFileIn(SecretBoxTokenProtector* self, std::weak_ptr<const bool> alive) {
  // No turn is taken: a keychain that never answers must not hold up a token saved meanwhile. What happened while
  // the keychain was asked is read after each answer instead.
  const Keychain::Entry entry = co_await self->m_keychain->read();
  if (alive.expired() || entry.answer == Keychain::Answer::NoAnswer || !self->m_key) co_return;
  const Key key = *self->m_key;
  const bool moved = co_await self->m_keychain->write(bytesOf(key));
  // A sign-out meanwhile took the key away with the file; the copy left in the keychain seals nothing.
  if (alive.expired() || !moved || self->m_home != Home::File || self->m_key != key) co_return;
  self->m_file.remove();
  self->settle(Home::Keychain);
  log(kTag, QStringLiteral("the key file's key moved into the keychain"));
  self->tellWhereTheKeyIs();
}

QCoro::Task<> SecretBoxTokenProtector::createKey() {
  ensureSodium();
  Key fresh;
  randombytes_buf(fresh.data(), fresh.size());
  if (m_home == Home::Keychain) {
    const bool kept = co_await m_keychain->write(bytesOf(fresh));
    if (kept) {
      m_key = fresh;
      co_return;
    }
    log(kTag, QStringLiteral("the keychain did not take a new key"));
  }
  m_file.write(fresh);
  m_key = fresh;
  settle(Home::File);
}

QCoro::Task<bool> SecretBoxTokenProtector::reachKey() {
  const auto turn = co_await m_turns.turn();
  co_await lookUp(true);
  tellWhereTheKeyIs();
  co_return m_home != Home::OutOfReach;
}

QCoro::Task<QString> SecretBoxTokenProtector::protect(QString token) {
  const auto turn = co_await m_turns.turn();
  ensureSodium();
  co_await lookUp(false);
  if (!m_key) co_await createKey();
  tellWhereTheKeyIs();
  const QByteArray plain = token.toUtf8();
  QByteArray sealed(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size(), Qt::Uninitialized);
  auto* nonce = reinterpret_cast<unsigned char*>(sealed.data());
  randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
  crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char*>(plain.constData()),
                        plain.size(), nonce, m_key->data());
  co_return QLatin1String(kPrefix) + QString::fromLatin1(sealed.toBase64());
}

std::optional<QString> SecretBoxTokenProtector::unprotect(const QString& stored) {
  // Without a keychain there is nothing to wait for: the file is read where the value is.
  if (m_home == Home::Unknown && !m_keychain) {
    useKeyFile();
    tellWhereTheKeyIs();
  }
  if (!m_key || !stored.startsWith(QLatin1String(kPrefix))) return std::nullopt;
  ensureSodium();
  const auto decoded = QByteArray::fromBase64Encoding(stored.mid(int(strlen(kPrefix))).toLatin1(),
                                                      QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded || decoded.decoded.size() < qsizetype(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES)) {
    return std::nullopt;
  }
  const auto* nonce = reinterpret_cast<const unsigned char*>(decoded.decoded.constData());
  const auto* cipher = nonce + crypto_secretbox_NONCEBYTES;
  const qsizetype cipherSize = decoded.decoded.size() - qsizetype(crypto_secretbox_NONCEBYTES);
  QByteArray plain(cipherSize - qsizetype(crypto_secretbox_MACBYTES), Qt::Uninitialized);
  if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()), cipher, cipherSize, nonce,
                                 m_key->data()) != 0) {
    return std::nullopt;
  }
  return QString::fromUtf8(plain);
}

QCoro::Task<> SecretBoxTokenProtector::forgetKey() {
  const auto turn = co_await m_turns.turn();
  if (m_key) sodium_memzero(m_key->data(), m_key->size());
  m_key.reset();
  m_file.remove();
  if (!m_keychain) co_return;
  const bool removed = co_await m_keychain->remove();
  if (!removed) log(kTag, QStringLiteral("the keychain did not answer: a key it holds stays there, sealing nothing"));
}

}  // namespace vantrel
