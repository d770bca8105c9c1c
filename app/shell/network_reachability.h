#pragma once

#include <QCoroTask>
#include <QList>
#include <QObject>

#include <memory>

namespace vantrel {

class Timers;
class TimerHandle;

enum class ConnectionKind { none, wifi, ethernet, mobile, vpn, bluetooth, satellite, other };

// The platform's view of the network connection: the kinds of connection present now, and a
// signal whenever they change.
class NetworkReachability : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  // Throws when the platform cannot tell.
  virtual QCoro::Task<QList<ConnectionKind>> currentKinds() = 0;

 signals:
  void kindsChanged(const QList<ConnectionKind>& kinds);
};

// Reachability from Qt's network information backend where one loads, else from the interfaces
// that are up, looked at again every few seconds.
//
// The watch begins when the network is first asked about: loading the backend takes a plugin and a system-bus
// connection, which would otherwise stand between the program's start and its first frame. Nothing listens for a
// change before anything has asked.
class SystemNetworkReachability final : public NetworkReachability {
  Q_OBJECT

 public:
  explicit SystemNetworkReachability(Timers& timers, QObject* parent = nullptr);
  ~SystemNetworkReachability() override;

  QCoro::Task<QList<ConnectionKind>> currentKinds() override;

 private:
  QList<ConnectionKind> read() const;
  void watch();

  Timers& m_timers;
  bool m_watching = false;
  std::unique_ptr<TimerHandle> m_poll;
};

}  // namespace vantrel
