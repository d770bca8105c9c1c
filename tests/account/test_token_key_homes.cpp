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
        protector(keychain ? SecretBoxTokenProtector(paths, *keychain, time) : SecretBoxTokenProtector(paths)) {
    awaitTask(storage.init());
  }

  // What start-up awaits before it reads the tokens; virtual time skips the pause before a keychain's second try.
  bool reachKey() {
    std::optional<bool> reached;
    auto task = reachInto(&tokens, &reached);
    const bool settled = QTest::qWaitFor(
        [&] {
          if (const auto due = time.nextDue()) time.advance(*due);
          return reached.has_value();
        },
        10000);
    if (!settled) throw std::runtime_error("the key was not reached in time");
    return *reached;
  }

  static QCoro::Task<> reachInto(UserLocalStorage* tokens, std::optional<bool>* reached) {
    *reached = co_await tokens->reachTokenKey();
  }

  test::FixedAppPaths paths;
  test::VirtualTime time;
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

    QTest::newRow("in the keychain") << Earlier::Keychain << 0 << true << true << 1 << true << false << true;
    QTest::newRow("in the keychain, which starts late")
        << Earlier::Keychain << 1 << true << true << 2 << true << false << true;
    QTest::newRow("in the keychain, which does not answer")
        << Earlier::Keychain << -1 << false << false << 2 << true << false << true;
    QTest::newRow("in the key file, keychain answers")
        << Earlier::KeyFile << 0 << true << true << 1 << true << false << true;
    // The key file opens the token at once: no pause for a keychain that may come later.
    QTest::newRow("in the key file, no keychain answers")
        << Earlier::KeyFile << -1 << true << true << 1 << false << true << true;
    QTest::newRow("a newer key file beside the keychain's key")
        << Earlier::KeychainAndANewerKeyFile << 0 << true << true << 1 << true << false << true;
    QTest::newRow("in neither place") << Earlier::Neither << 0 << true << false << 1 << false << false << false;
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

    QTemporaryDir dir;
    FakeKeychain keychain;
    signInEarlier(dir, keychain, earlier);

    keychain.unansweredCalls = unanswered;
    keychain.reads = 0;
    {
      Run start(dir.path(), &keychain);
      QCOMPARE(start.reachKey(), reached);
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
    QTest::addColumn<bool>("keychainAnswersAtSignOut");
    QTest::addColumn<bool>("inKeychain");

    QTest::newRow("from the keychain") << Earlier::Keychain << true << false;
    QTest::newRow("from the key file") << Earlier::KeyFile << true << false;
    // A key left behind seals nothing: the tokens are gone, and a later sign-in may use it again.
    QTest::newRow("keychain silent at sign-out") << Earlier::Keychain << false << true;
  }

  void signingOutRemovesTheKeyWhereverItIs() {
    QFETCH(Earlier, earlier);
    QFETCH(bool, keychainAnswersAtSignOut);
    QFETCH(bool, inKeychain);

    QTemporaryDir dir;
    FakeKeychain keychain;
    signInEarlier(dir, keychain, earlier);
    {
      // The key file from a run without a keychain stays a file while no keychain answers.
      keychain.unansweredCalls = earlier == Earlier::KeyFile ? -1 : 0;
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
