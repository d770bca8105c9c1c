#include "logind_sleep.h"

#include "core/logger.h"

#include <QDBusPendingCallWatcher>

namespace vantrel {
namespace {

const QString kTag = QStringLiteral("LogindSleep");
const QString kService = QStringLiteral("org.freedesktop.login1");
const QString kPath = QStringLiteral("/org/freedesktop/login1");
const QString kManager = QStringLiteral("org.freedesktop.login1.Manager");
// logind answers at once; a bus that does not is no reason to wait long.
constexpr int kAnswerMs = 5000;

}  // namespace

LogindSleep::LogindSleep(QDBusConnection bus, QObject* parent) : SystemSleep(parent), m_bus(std::move(bus)) {
  if (!m_bus.isConnected()) {
    log(kTag, u"no system bus, sleep found on waking only: " % m_bus.lastError().message());
    return;
  }
  // By logind's name: Qt follows its owner and drops the signal from any other sender.
  if (!m_bus.connect(kService, kPath, kManager, QStringLiteral("PrepareForSleep"), this,
                     SLOT(onPrepareForSleep(QDBusMessage)))) {
    log(kTag, u"cannot follow logind's sleep: " % m_bus.lastError().message());
    return;
  }
  takeLock();
}

LogindSleep::~LogindSleep() = default;

void LogindSleep::takeLock() {
  if (m_asking || m_lock.isValid()) return;
  if (!m_bus.connectionCapabilities().testFlag(QDBusConnection::UnixFileDescriptorPassing)) {
    log(kTag, QStringLiteral("the system bus passes no file descriptors: sleep found on waking only"));
    return;
  }
  m_asking = true;
  QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kManager, QStringLiteral("Inhibit"));
  call << QStringLiteral("sleep") << QStringLiteral("Vantrel")
       << QStringLiteral("Pausing the running session before the computer sleeps") << QStringLiteral("delay");
  auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, kAnswerMs), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
    // Its reply holds a copy of the descriptor: it goes with the watcher, so that closing ours lets the lock go.
    watcher->deleteLater();
    m_asking = false;
    const QDBusMessage reply = watcher->reply();
    if (reply.type() != QDBusMessage::ReplyMessage) {
      log(kTag, u"no sleep delay from logind, sleep found on waking only: " % reply.errorName() % u" " %
                    reply.errorMessage());
      return;
    }
    const QList<QVariant> answer = reply.arguments();
    const auto lock = answer.size() == 1 ? answer.first().value<QDBusUnixFileDescriptor>() : QDBusUnixFileDescriptor();
    if (reply.signature() != u"h" || !lock.isValid()) {
      log(kTag, u"logind's answer to the sleep delay is not a lock (" % reply.signature() % u"): ignored");
      return;
    }
    // Come while a sleep it can no longer hold is under way, it would only keep the machine up to logind's bound;
    // the next is taken on waking.
    if (m_sleep == Sleep::LetGo) return;
    m_lock = lock;
  });
}

void LogindSleep::onPrepareForSleep(const QDBusMessage& signal) {
  const QList<QVariant> arguments = signal.arguments();
  if (signal.signature() != u"b" || arguments.size() != 1) {
    log(kTag, u"PrepareForSleep of another shape (" % signal.signature() % u"): ignored");
    return;
  }
  if (arguments.first().toBool()) {
    m_sleep = Sleep::Announced;
    emit aboutToSleep();
  } else {
    m_sleep = Sleep::None;
    emit woke();
    takeLock();
  }
}

void LogindSleep::ready() {
  // A ready that comes after the wake would let go of the lock taken for the next sleep.
  if (m_sleep != Sleep::Announced) return;
  m_sleep = Sleep::LetGo;
  // Closing the last copy of the descriptor is what lets the sleep go on.
  m_lock = QDBusUnixFileDescriptor();
}

}  // namespace vantrel
