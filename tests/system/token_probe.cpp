// One run of the program's token store over a data folder, its key in the desktop's keychain when one answers:
//
//   token_probe FOLDER sign-in TOKEN   # stores TOKEN as a sign-in does; prints "signed in"
//   token_probe FOLDER read            # prints "reached TOKEN" (TOKEN empty when it cannot be opened), or
//                                      # "out of reach" when the keychain did not answer
//   token_probe FOLDER sign-out        # prints "signed out"
//
// The keychain is whatever D-Bus session the environment names, as for the program. A run ends once the keychain
// has answered every call, those the store makes in the background included (a key file moving in).
#include "account/secret_box_token_protector.h"
#include "account/secret_service_keychain.h"
#include "account/user_local_storage.h"
#include "core/clock.h"
#include "core/timers.h"
#include "fixed_app_paths.h"
#include "shell/storage_service.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>
#include <exception>

namespace {

// The desktop's keychain, counting the calls it has not answered yet.
class CountedKeychain final : public vantrel::Keychain {
 public:
  explicit CountedKeychain(vantrel::Keychain& keychain) : m_keychain(keychain) {}

  QCoro::Task<Entry> read() override { co_return co_await counted(m_keychain.read()); }
  QCoro::Task<bool> write(QByteArray secret) override { co_return co_await counted(m_keychain.write(secret)); }
  QCoro::Task<bool> remove() override { co_return co_await counted(m_keychain.remove()); }

  int callsInFlight() const { return m_inFlight; }

 private:
  template <typename T>
  QCoro::Task<T> counted(QCoro::Task<T> call) {
    ++m_inFlight;
    const T answer = co_await std::move(call);
    --m_inFlight;
    co_return answer;
  }

  vantrel::Keychain& m_keychain;
  int m_inFlight = 0;
};

QCoro::Task<> allAnswered(const CountedKeychain* keychain) {
  vantrel::QtTimers timers;
  while (keychain->callsInFlight() > 0) co_await timers.sleep(std::chrono::milliseconds(20));
}

QCoro::Task<> run(const CountedKeychain* keychain, vantrel::StorageService* storage, vantrel::UserLocalStorage* tokens,
                  QStringList arguments) {
  try {
    co_await storage->init();
    const QString command = arguments.value(2);
    if (command == u"sign-in") {
      co_await tokens->saveSignIn(arguments.value(3));
      std::printf("signed in\n");
    } else if (command == u"read") {
      if (co_await tokens->reachTokenKey()) {
        std::printf("reached %s\n", qPrintable(tokens->getAccessToken()));
      } else {
        std::printf("out of reach\n");
      }
    } else if (command == u"sign-out") {
      co_await tokens->clearAuthSession();
      std::printf("signed out\n");
    } else {
      QCoreApplication::exit(2);
      co_return;
    }
    std::fflush(stdout);
    co_await allAnswered(keychain);
    QCoreApplication::exit(0);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    QCoreApplication::exit(1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc < 3) return 2;
  vantrel::test::FixedAppPaths paths(QString::fromLocal8Bit(argv[1]));
  vantrel::StorageService storage(paths);
  vantrel::SystemClock clock;
  vantrel::QtTimers timers;
  vantrel::SecretServiceKeychain desktopKeychain(paths);
  CountedKeychain keychain(desktopKeychain);
  vantrel::SecretBoxTokenProtector protector(paths, keychain, timers);
  vantrel::UserLocalStorage tokens(storage, protector, clock);
  // Started from the event loop, so that its exit() always finds the loop running.
  std::optional<QCoro::Task<>> running;
  QTimer::singleShot(0, &app, [&] { running.emplace(run(&keychain, &storage, &tokens, app.arguments())); });
  return app.exec();
}
