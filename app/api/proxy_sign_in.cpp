#include "proxy_sign_in.h"

#include "core/error_reporting.h"
#include "core/logger.h"
#include "core/outcome.h"
#include "core/signal_wait.h"
#include "core/timers.h"

#include <QAuthenticator>
#include <QNetworkProxy>
#include <QPointer>

#include <utility>

using namespace std::chrono_literals;

namespace vantrel {
namespace {

const QString kTag = QStringLiteral("Proxy");
// Waits for the user are without end; the bound only has a waiter look again now and then.
constexpr auto kLookAgainAfter = 1min;

}  // namespace

ProxySignIn::ProxySignIn(ProxyLoginStore& store, Timers& timers, QObject* parent)
    : StateHolder(parent), m_store(store), m_timers(timers) {}

ProxySignIn::~ProxySignIn() = default;

QString ProxySignIn::nameOf(const QNetworkProxy& proxy) {
  return proxy.hostName().toLower() % u':' % QString::number(proxy.port());
}

void ProxySignIn::answer(const QString& user, const QString& password) {
  if (!m_question) return;
  m_login = ProxyLogin{m_question->proxy, user, password};
  ++m_loginsGiven;
  m_declineHolds = false;
  m_trying = true;
  log(kTag, u"a login for the proxy " % m_login->proxy % u" was given");
  m_question.reset();
  notifyChanged();
  emit settled();
  startDetached(m_store.save(*m_login), kTag);
}

void ProxySignIn::decline() {
  if (!m_question) return;
  log(kTag, u"the sign-in to the proxy " % m_question->proxy % u" was declined");
  m_question.reset();
  m_declineHolds = true;
  m_declineEnds = m_timers.singleShot(kDeclineHolds, [this] { m_declineHolds = false; });
  notifyChanged();
  emit settled();
}

void ProxySignIn::fill(const QNetworkProxy& proxy, QAuthenticator* authenticator) const {
  if (!m_login || m_login->proxy != nameOf(proxy)) return;
  authenticator->setUser(m_login->user);
  authenticator->setPassword(m_login->password);
}

QCoro::Task<> ProxySignIn::readStore() {
  const QPointer<ProxySignIn> self(this);
  m_readingStore = true;
  const auto stored = co_await attempt(m_store.load());
  if (!self) co_return;
  if (!stored) log(kTag, u"the kept proxy login could not be read: " % stored.error());
  m_readingStore = false;
  m_storeRead = true;
  // A login given while the store was read is newer than the kept one.
  if (stored && *stored && !m_login) {
    m_login = **stored;
    ++m_loginsGiven;
  }
  emit settled();
}

QCoro::Task<bool> ProxySignIn::waitForLogin(QString proxy, quint64 sentWith) {
  const QPointer<ProxySignIn> self(this);
  if (!m_storeRead && !m_readingStore) co_await readStore();
  while (self && self->m_readingStore) co_await signalWithin(this, &ProxySignIn::settled, m_timers, kLookAgainAfter);
  if (!self) co_return false;
  if (m_loginsGiven != sentWith && m_login && m_login->proxy == proxy) co_return true;
  if (m_declineHolds) co_return false;

  const quint64 asked = m_loginsGiven;
  if (!m_question) {
    const bool rejected = m_login && m_login->proxy == proxy;
    log(kTag, u"the proxy " % proxy % (rejected ? u" refused the login it was given" : u" asks for a login"));
    m_question = Question{proxy, rejected, rejected ? m_login->user : QString()};
    m_trying = false;
    notifyChanged();
  }
  while (self && self->m_question && self->m_loginsGiven == asked) {
    co_await signalWithin(this, &ProxySignIn::settled, m_timers, kLookAgainAfter);
  }
  co_return self && self->m_loginsGiven != asked;
}

void ProxySignIn::requestCameBack(quint64 sentWith) {
  if (!m_trying || sentWith != m_loginsGiven) return;
  m_trying = false;
  notifyChanged();
}

void ProxySignIn::forgetLogin() {
  if (std::exchange(m_trying, false)) notifyChanged();
  if (!m_login) return;
  m_login.reset();
  ++m_loginsGiven;
  emit loginForgotten();
}

}  // namespace vantrel
