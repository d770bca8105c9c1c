#pragma once

#include "core/one_at_a_time.h"
#include "token_key_file.h"
#include "token_protector.h"

#include <QString>

#include <memory>
#include <optional>

namespace vantrel {

class AppPaths;
class Keychain;
class Timers;

// Seals each token with a per-user secret key (XSalsa20-Poly1305): the protection where the platform offers none
// of its own. The key is kept in the desktop's keychain when one answers, else in the key file.
//
// Only a run whose keychain did not answer writes the key file, and any run whose keychain answers moves the file's
// key into it, so a key file is never older than the keychain's key: where both exist, the file's key is the one
// the stored tokens were sealed with.
class SecretBoxTokenProtector : public TokenProtector {
 public:
  // Without a keychain: the key file alone, as on a desktop that runs none.
  explicit SecretBoxTokenProtector(const AppPaths& paths) : m_file(paths) {}
  SecretBoxTokenProtector(const AppPaths& paths, Keychain& keychain, Timers& timers)
      : m_file(paths), m_keychain(&keychain), m_timers(&timers) {}

  QCoro::Task<bool> reachKey() override;
  QCoro::Task<QString> protect(QString token) override;
  std::optional<QString> unprotect(const QString& stored) override;
  QCoro::Task<> forgetKey() override;

 private:
  using Key = TokenKeyFile::Key;
  // Where the key lives this run: Unknown until looked up; OutOfReach when the keychain did not answer and there
  // is no key file, so a key may exist that this run cannot read.
  enum class Home { Unknown, Keychain, File, OutOfReach };

  // Settles the key's home, once a run unless it was out of reach. `patient`: a sealed token waits to be opened,
  // which is worth a pause and a second try for a keychain that starts late at login.
  QCoro::Task<> lookUp(bool patient);
  // Moves the key file's key into a keychain that answers, in the background of a start that opened the tokens with
  // the file. `alive` ends with the protector.
  static QCoro::Task<> moveKeyFileIn(SecretBoxTokenProtector* self, std::weak_ptr<const bool> alive);
  QCoro::Task<> createKey();
  void useKeyFile();
  void settle(Home home);
  // The log says where the key is kept once it holds one there.
  void tellWhereTheKeyIs();

  TokenKeyFile m_file;
  Keychain* m_keychain = nullptr;
  Timers* m_timers = nullptr;
  OneAtATime m_turns;
  Home m_home = Home::Unknown;
  Home m_told = Home::Unknown;
  std::optional<Key> m_key;
  std::shared_ptr<const bool> m_alive = std::make_shared<const bool>(true);
};

}  // namespace vantrel
