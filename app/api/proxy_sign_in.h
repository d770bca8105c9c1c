#pragma once

#include "core/state_holder.h"
#include "proxy_login.h"

#include <QCoroTask>
#include <QString>

#include <chrono>

#include <memory>
#include <optional>

class QAuthenticator;
class QNetworkProxy;

namespace vantrel {

class TimerHandle;
class Timers;

// The proxy's sign-in, between the network and the screen that asks for it.
//
// A request that a proxy refuses for want of a login (407) waits in waitForLogin() instead of failing: the first one
// opens the question, any others join it, and all are sent again once the user answers. The login is then given to
// the network each time the proxy asks (fill()), and kept sealed for the next run. Neither the user name nor the
// password is ever logged.
//
// A declined question holds for a minute: requests the proxy refuses meanwhile fail at once, so that background
// work (a poll every few seconds) does not put the question straight back.
class ProxySignIn : public StateHolder {
  Q_OBJECT

 public:
  // What the screen asks: the proxy's name, and whether the login it holds was just refused (then its user name, for
  // the user to keep).
  struct Question {
    QString proxy;
    bool rejected = false;
    QString user = {};
  };

  static constexpr std::chrono::minutes kDeclineHolds{1};

  ProxySignIn(ProxyLoginStore& store, Timers& timers, QObject* parent = nullptr);
  ~ProxySignIn() override;

  // How a proxy is named to the user and in the kept login: "host:port".
  static QString nameOf(const QNetworkProxy& proxy);

  const std::optional<Question>& question() const { return m_question; }
  // A login was just given and no request has come back with it yet: the screen waits to see it taken or refused.
  bool isTrying() const { return m_trying; }
  // The screen's answers to the open question.
  void answer(const QString& user, const QString& password);
  void decline();

  // Gives the network the login for this proxy, when one is in hand; called from its signal, which wants it at once.
  void fill(const QNetworkProxy& proxy, QAuthenticator* authenticator) const;
  // Counts the logins taken in hand (answered or read back): a request remembers the count it was sent with.
  quint64 loginsGiven() const { return m_loginsGiven; }
  // After `proxy` refused a request sent at loginsGiven() `sentWith`: true once there is a login for that proxy the
  // request has not been sent with (send it again), false when the user declined.
  QCoro::Task<bool> waitForLogin(QString proxy, quint64 sentWith);
  // A request sent at loginsGiven() `sentWith` came back with something other than the proxy's refusal: when that is
  // the login just given, it is taken. One sent before it says nothing of it.
  void requestCameBack(quint64 sentWith);
  // At sign-out: the login in hand goes, and what the network cached of it.
  void forgetLogin();

 signals:
  // The login in hand went: the tunnels it opened and the credentials the network cached of it are someone else's
  // now. (A new login needs no such clearing: the network tries what it cached, meets the refusal, and asks again.)
  void loginForgotten();
  // The store was read, or the question was answered or declined.
  void settled();

 private:
  QCoro::Task<> readStore();

  ProxyLoginStore& m_store;
  Timers& m_timers;
  std::optional<ProxyLogin> m_login;
  quint64 m_loginsGiven = 0;
  bool m_storeRead = false;
  bool m_readingStore = false;
  std::optional<Question> m_question;
  bool m_trying = false;
  bool m_declineHolds = false;
  std::unique_ptr<TimerHandle> m_declineEnds;
};

}  // namespace vantrel
