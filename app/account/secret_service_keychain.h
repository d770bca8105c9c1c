#pragma once

#include "keychain.h"

#include <QString>

#include <chrono>

namespace vantrel {

class AppPaths;

// The keychain through QtKeychain: the Secret Service (GNOME Keyring, KWallet) where a desktop runs one.
class SecretServiceKeychain final : public Keychain {
 public:
  // The entry is named after the data folder, under the service "Vantrel Desktop": a second copy of the app, with
  // a folder of its own, keeps a secret of its own. A call the keychain has not answered within `answerWithin`
  // counts as no answer.
  explicit SecretServiceKeychain(const AppPaths& paths,
                                 std::chrono::milliseconds answerWithin = std::chrono::milliseconds(3000));

  QCoro::Task<Entry> read() override;
  QCoro::Task<bool> write(QByteArray secret) override;
  QCoro::Task<bool> remove() override;

 private:
  QString m_entryName;
  std::chrono::milliseconds m_answerWithin;
};

}  // namespace vantrel
