#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

namespace vantrel {

// The user name and password the user gave for the proxy at `proxy` ("host:port").
struct ProxyLogin {
  QString proxy;
  QString user;
  QString password;
};

// Where the proxy login is kept between runs: sealed as the tokens are, never in the clear.
class ProxyLoginStore {
 public:
  virtual ~ProxyLoginStore() = default;

  // None when nothing is kept, or what is kept cannot be opened.
  virtual QCoro::Task<std::optional<ProxyLogin>> load() = 0;
  virtual QCoro::Task<> save(ProxyLogin login) = 0;
};

}  // namespace vantrel
