#include "secret_service_keychain.h"

#include "core/logger.h"
#include "shell/app_paths.h"

#include <qt6keychain/keychain.h>
#include <QCoroDBusPendingCall>
#include <QCoroSignal>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>

namespace vantrel {
namespace {

const QString kTag = QStringLiteral("Keychain");
const QString kService = QStringLiteral("Vantrel Desktop");

// Runs the job and waits for it within `answerWithin`; none when the keychain did not answer in time. A finished
// job goes once the caller has read it (it runs on without returning to the event loop); a job left running goes
// when it finishes, if ever, so a keychain that answers late touches nothing that is gone.
QCoro::Task<std::optional<QKeychain::Error>> finish(QKeychain::Job* job, std::chrono::milliseconds answerWithin) {
  job->setAutoDelete(false);
  // Started from the event loop, after the wait below is connected: a job may fail at once, inside start().
  QMetaObject::invokeMethod(job, &QKeychain::Job::start, Qt::QueuedConnection);
  const auto finished = co_await qCoro(job, &QKeychain::Job::finished, answerWithin);
  if (!finished) {
    QObject::connect(job, &QKeychain::Job::finished, job, &QObject::deleteLater);
    log(kTag, QStringLiteral("the keychain did not answer in time"));
    co_return std::nullopt;
  }
  job->deleteLater();
  const QKeychain::Error error = job->error();
  if (error != QKeychain::NoError && error != QKeychain::EntryNotFound) {
    log(kTag, u"the keychain answered with error " % QString::number(int(error)) % u": " % job->errorString());
  }
  co_return error;
}

// A locked Secret Service answers a read as if it held nothing (its unlock prompt dismissed, or none to show), so a
// read that finds nothing is trusted only where the collection it reads is open. Anything but a clear "locked"
// (no Secret Service, another keychain) leaves the answer as it was.
QCoro::Task<bool> defaultCollectionLocked(std::chrono::milliseconds answerWithin) {
  QDBusMessage ask = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets/aliases/default"),
      QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
  ask << QStringLiteral("org.freedesktop.Secret.Collection") << QStringLiteral("Locked");
  const QDBusPendingCall call = QDBusConnection::sessionBus().asyncCall(ask, int(answerWithin.count()));
  const QDBusMessage reply = co_await call;
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) co_return false;
  co_return reply.arguments().constFirst().value<QDBusVariant>().variant().toBool();
}

}  // namespace

SecretServiceKeychain::SecretServiceKeychain(const AppPaths& paths, std::chrono::milliseconds answerWithin)
    : m_entryName(paths.applicationSupportDirectory().value_or(QString())), m_answerWithin(answerWithin) {}

QCoro::Task<Keychain::Entry> SecretServiceKeychain::read() {
  auto* job = new QKeychain::ReadPasswordJob(kService);
  job->setKey(m_entryName);
  const auto error = co_await finish(job, m_answerWithin);
  if (error == QKeychain::NoError) co_return Entry{Answer::Found, job->binaryData()};
  if (error != QKeychain::EntryNotFound) co_return Entry{Answer::NoAnswer};
  const bool locked = co_await defaultCollectionLocked(m_answerWithin);
  if (locked) {
    log(kTag, QStringLiteral("the keychain is locked"));
    co_return Entry{Answer::NoAnswer};
  }
  co_return Entry{Answer::NotFound};
}

QCoro::Task<bool> SecretServiceKeychain::write(QByteArray secret) {
  auto* job = new QKeychain::WritePasswordJob(kService);
  job->setKey(m_entryName);
  job->setBinaryData(secret);
  const auto error = co_await finish(job, m_answerWithin);
  co_return error == QKeychain::NoError;
}

QCoro::Task<bool> SecretServiceKeychain::remove() {
  auto* job = new QKeychain::DeletePasswordJob(kService);
  job->setKey(m_entryName);
  const auto error = co_await finish(job, m_answerWithin);
  co_return error == QKeychain::NoError || error == QKeychain::EntryNotFound;
}

}  // namespace vantrel
