#include "account/secret_box_token_protector.h"
#include "account/user_local_storage.h"
#include "await_task.h"
#include "fake_keychain.h"
#include "fixed_app_paths.h"
#include "log_capture.h"
#include "shell/storage_service.h"
#include "virtual_time.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace vantrel;
using test::awaitTask;
using test::FakeKeychain;

namespace {

const QString kToken = QStringLiteral("access-token-of-the-earlier-sign-in");

// One run of the app's token store over a support folder, with the keychain the desktop offers that run (none: a
// desktop without one).
struct Run {
  Run(const QString& folder, FakeKeychain* keychain)
      : paths(folder),
        keychain(keychain),
        protector(keychain ? SecretBoxTokenProtector(paths, *keychain, time) : SecretBoxTokenProtector(paths)) {
    awaitTask(storage.init());
  }

  // The run ends once its keychain calls have been answered, those of the background included.
  ~Run() {
    if (!keychain) return;
    const bool answered = QTest::qWaitFor(
        [&] {
          if (const auto due = time.nextDue()) time.advance(*due);
          return keychain->callsInFlight == 0;
        },
        10000);
    if (!answered) qFatal("the keychain calls of a run were never answered");
  }

  // What start-up awaits before it reads the tokens, on virtual time: a silent keychain's time-out and the pause
  // before its second try pass at once, and `waited` says how long they took.
  bool reachKey() {
    std::optional<bool> reached;
    const auto startedAt = time.steadyNow();
    // Elsewhere a silent keychain says so at once, which spares the other steps a clock to move.
    if (keychain) keychain->silenceOn = &time;
    auto task = reachInto(&tokens, &reached);
    const bool settled = QTest::qWaitFor(
        [&] {
          if (reached) return true;
          if (const auto due = time.nextDue()) time.advance(*due);
          return reached.has_value();
        },
        10000);
    if (keychain) keychain->silenceOn = nullptr;
    if (!settled) throw std::runtime_error("the key was not reached in time");
    waited = std::chrono::duration_cast<std::chrono::seconds>(time.steadyNow() - startedAt);
    return *reached;
  }

  static QCoro::Task<> reachInto(UserLocalStorage* tokens, std::optional<bool>* reached) {
    *reached = co_await tokens->reachTokenKey();
  }

  test::FixedAppPaths paths;
  FakeKeychain* keychain;
  test::VirtualTime time;
  std::chrono::seconds waited{0};
  StorageService storage{paths};
  SecretBoxTokenProtector protector;
  UserLocalStorage tokens{storage, protector, time};
};

bool keyFileExists(const QTemporaryDir& dir) {
  return QFileInfo::exists(dir.filePath(QStringLiteral("vantrel_token.key")));
}

// Where an earlier run left the key of the token it stored.
enum class Earlier { Keychain, KeyFile, KeychainAndANewerKeyFile, Neither };

void signInEarlier(const QTemporaryDir& dir, FakeKeychain& keychain, Earlier earlier) {
  {
    Run run(dir.path(), earlier == Earlier::KeyFile ? nullptr : &keychain);
    awaitTask(
        run.tokens.saveSignIn(earlier == Earlier::KeychainAndANewerKeyFile ? QStringLiteral("superseded") : kToken));
  }
  if (earlier == Earlier::KeychainAndANewerKeyFile) {
    // A later run met a keychain that did not answer and signed in anew: its key went to the file.
    keychain.unansweredCalls = -1;
    Run run(dir.path(), &keychain);
    awaitTask(run.tokens.saveSignIn(kToken));
    keychain.unansweredCalls = 0;
  }
  if (earlier == Earlier::Neither) keychain.secret.reset();
}

}  // namespace

Q_DECLARE_METATYPE(Earlier)

class TestTokenKeyHomes : public QObject {
  Q_OBJECT

 private slots:
  // The start finds the key wherever an earlier run kept it, moves a key file into a keychain that answers, and
  // never forgets the stored sign-in over a keychain that does not answer.
  void aStartOpensTheStoredTokenWhereverItsKeyIs_data() {
    QTest::addColumn<Earlier>("earlier");
    QTest::addColumn<int>("unanswered");  // calls the keychain leaves unanswered at this start; -1: all
    QTest::addColumn<bool>("reached");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<int>("reads");
    QTest::addColumn<bool>("inKeychain");
    QTest::addColumn<bool>("inFile");
    QTest::addColumn<bool>("opensNextStart");  // with the keychain answering
    QTest::addColumn<int>("waitedSeconds");    // before the start could read the tokens

    // A silent keychain costs its 3 s time-out, twice, with the 2 s pause between: a key kept there is worth it.
    QTest::newRow("in the keychain") << Earlier::Keychain << 0 << true << true << 1 << true << false << true << 0;
    QTest::newRow("in the keychain, which starts late")
        << Earlier::Keychain << 1 << true << true << 2 << true << false << true << 5;
    QTest::newRow("in the keychain, which does not answer")
        << Earlier::Keychain << -1 << false << false << 2 << true << false << true << 8;
    // The key file opens the token at once; it moves into a keychain that answers behind the start's back, and a
    // keychain that does not answer costs the start nothing.
    QTest::newRow("in the key file, keychain answers")
        << Earlier::KeyFile << 0 << true << true << 1 << true << false << true << 0;
    QTest::newRow("in the key file, no keychain answers")
        << Earlier::KeyFile << -1 << true << true << 1 << false << true << true << 0;
    QTest::newRow("a newer key file beside the keychain's key")
        << Earlier::KeychainAndANewerKeyFile << 0 << true << true << 1 << true << false << true << 0;
    QTest::newRow("in neither place") << Earlier::Neither << 0 << true << false << 1 << false << false << false << 0;
  }

  void aStartOpensTheStoredTokenWhereverItsKeyIs() {
    QFETCH(Earlier, earlier);
    QFETCH(int, unanswered);
    QFETCH(bool, reached);
    QFETCH(bool, opens);
    QFETCH(int, reads);
    QFETCH(bool, inKeychain);
    QFETCH(bool, inFile);
    QFETCH(bool, opensNextStart);
    QFETCH(int, waitedSeconds);

    QTemporaryDir dir;
    FakeKeychain keychain;
    signInEarlier(dir, keychain, earlier);

    keychain.unansweredCalls = unanswered;
    keychain.reads = 0;
    {
      Run start(dir.path(), &keychain);
      QCOMPARE(start.reachKey(), reached);
      QCOMPARE(start.waited.count(), waitedSeconds);
      QCOMPARE(start.tokens.getAccessToken(), opens ? kToken : QString());
      QCOMPARE(keychain.reads, reads);
      // What cannot be opened stays stored all the same.
      QVERIFY(start.tokens.hasAccessToken());
    }
    QCOMPARE(keychain.secret.has_value(), inKeychain);
    QCOMPARE(keyFileExists(dir), inFile);

    keychain.unansweredCalls = 0;
    Run next(dir.path(), &keychain);
    QVERIFY(next.reachKey());
    QCOMPARE(next.tokens.getAccessToken(), opensNextStart ? kToken : QString());
  }

  // The first sign-in makes the key where it can be kept: the keychain when it takes it, else the key file; the log
  // says which, once.
  void aNewKeyGoesWhereItCanBeKept_data() {
    QTest::addColumn<int>("unanswered");
    QTest::addColumn<bool>("refusesWrites");
    QTest::addColumn<bool>("inKeychain");
    QTest::addColumn<QString>("logged");

    QTest::newRow("keychain answers") << 0 << false << true << "the tokens' key is kept in the keychain";
    QTest::newRow("no keychain answers") << -1 << false << false << "the tokens' key is kept in the key file";
    QTest::newRow("keychain refuses the key") << 0 << true << false << "the tokens' key is kept in the key file";
  }

  void aNewKeyGoesWhereItCanBeKept() {
    QFETCH(int, unanswered);
    QFETCH(bool, refusesWrites);
    QFETCH(bool, inKeychain);
    QFETCH(QString, logged);

    QTemporaryDir dir;
    FakeKeychain keychain;
    keychain.unansweredCalls = unanswered;
    keychain.refusesWrites = refusesWrites;
    {
      Run run(dir.path(), &keychain);
      test::LogCapture logs;
      awaitTask(run.tokens.saveSignIn(kToken));
      awaitTask(run.tokens.saveSignIn(kToken));
      awaitTask(run.tokens.saveRefreshToken(QStringLiteral("refresh")));
      QCOMPARE(logs.count(logged), 1);
    }
    QCOMPARE(keychain.secret.has_value(), inKeychain);
    // Never both: the key is not written to the file while the keychain holds it.
    QCOMPARE(keyFileExists(dir), !inKeychain);

    Run next(dir.path(), &keychain);
    QVERIFY(next.reachKey());
    QCOMPARE(next.tokens.getAccessToken(), kToken);
    QCOMPARE(next.tokens.getRefreshToken(), QStringLiteral("refresh"));
  }

  // Tokens saved at once (a refresh's pair) are sealed with one key, made once.
  void tokensSavedTogetherShareOneKey() {
    QTemporaryDir dir;
    FakeKeychain keychain;
    {
      Run run(dir.path(), &keychain);
      auto access = run.tokens.saveSignIn(kToken);
      auto refresh = run.tokens.saveRefreshToken(QStringLiteral("refresh"));
      awaitTask(access);
      awaitTask(refresh);
    }
    Run next(dir.path(), &keychain);
    QVERIFY(next.reachKey());
    QCOMPARE(next.tokens.getAccessToken(), kToken);
    QCOMPARE(next.tokens.getRefreshToken(), QStringLiteral("refresh"));
  }

  void signingOutRemovesTheKeyWhereverItIs_data() {
    QTest::addColumn<Earlier>("earlier");
    QTest::addColumn<bool>("keychainAnswersAtStart");
    QTest::addColumn<bool>("keychainAnswersAtSignOut");
    QTest::addColumn<bool>("inKeychain");

    QTest::newRow("from the keychain") << Earlier::Keychain << true << true << false;
    // The key file from a run without a keychain stays a file while no keychain answers.
    QTest::newRow("from the key file") << Earlier::KeyFile << false << true << false;
    // The sign-out comes before the key file's key reached the keychain: it must not land there after all.
    QTest::newRow("from the key file, as it moves into the keychain") << Earlier::KeyFile << true << true << false;
    // A key left behind seals nothing: the tokens are gone, and a later sign-in may use it again.
    QTest::newRow("keychain silent at sign-out") << Earlier::Keychain << true << false << true;
  }

  void signingOutRemovesTheKeyWhereverItIs() {
    QFETCH(Earlier, earlier);
    QFETCH(bool, keychainAnswersAtStart);
    QFETCH(bool, keychainAnswersAtSignOut);
    QFETCH(bool, inKeychain);

    QTemporaryDir dir;
    FakeKeychain keychain;
    signInEarlier(dir, keychain, earlier);
    {
      keychain.unansweredCalls = keychainAnswersAtStart ? 0 : -1;
      Run run(dir.path(), &keychain);
      QVERIFY(run.reachKey());
      QCOMPARE(run.tokens.getAccessToken(), kToken);
      keychain.unansweredCalls = keychainAnswersAtSignOut ? 0 : -1;
      test::LogCapture logs;
      awaitTask(run.tokens.clearAuthSession());
      QCOMPARE(logs.contains("the keychain did not answer: a key it holds stays there"), !keychainAnswersAtSignOut);
    }
    QVERIFY(!keyFileExists(dir));
    QCOMPARE(keychain.secret.has_value(), inKeychain);

    keychain.unansweredCalls = 0;
    Run next(dir.path(), &keychain);
    QVERIFY(next.reachKey());
    QVERIFY(!next.tokens.hasAccessToken());
    awaitTask(next.tokens.saveSignIn(kToken));
    QCOMPARE(next.tokens.getAccessToken(), kToken);
  }
};

QTEST_GUILESS_MAIN(TestTokenKeyHomes)
#include "test_token_key_homes.moc"
