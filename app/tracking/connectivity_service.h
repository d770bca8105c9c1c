#pragma once

#include "shell/network_reachability.h"

#include <QCoroTask>
#include <QObject>

#include <optional>

namespace vantrel {

// Whether the network is reachable now, and a signal when that changes.
class ConnectivityService : public QObject {
  Q_OBJECT

 public:
  explicit ConnectivityService(NetworkReachability& reachability, QObject* parent = nullptr);

  // True when any connection other than none is present. When the platform cannot tell, the answer
  // is true: the caller's request then succeeds or fails on its own.
  QCoro::Task<bool> isOnline();

  static bool anyConnection(const QList<ConnectionKind>& kinds);

 signals:
  // For every change of the connection list (an equal list in a row is not a change).
  void onlineChanged(bool online);

 private:
  void onKindsChanged(const QList<ConnectionKind>& kinds);

  NetworkReachability& m_reachability;
  std::optional<QList<ConnectionKind>> m_lastKinds;
};

}  // namespace vantrel
