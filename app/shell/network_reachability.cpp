#include "network_reachability.h"

#include "core/timers.h"

#include <QNetworkInformation>
#include <QNetworkInterface>

using namespace std::chrono_literals;

namespace vantrel {
namespace {

QList<ConnectionKind> fromInformation(const QNetworkInformation& information) {
  if (information.reachability() == QNetworkInformation::Reachability::Disconnected) return {ConnectionKind::none};
  switch (information.transportMedium()) {
    case QNetworkInformation::TransportMedium::WiFi:
      return {ConnectionKind::wifi};
    case QNetworkInformation::TransportMedium::Ethernet:
      return {ConnectionKind::ethernet};
    case QNetworkInformation::TransportMedium::Cellular:
      return {ConnectionKind::mobile};
    case QNetworkInformation::TransportMedium::Bluetooth:
      return {ConnectionKind::bluetooth};
    default:
      return {ConnectionKind::other};
  }
}

QList<ConnectionKind> fromInterfaces() {
  QList<ConnectionKind> kinds;
  for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
    const auto flags = interface.flags();
    if (!flags.testFlag(QNetworkInterface::IsUp) || !flags.testFlag(QNetworkInterface::IsRunning) ||
        flags.testFlag(QNetworkInterface::IsLoopBack)) {
      continue;
    }
    switch (interface.type()) {
      case QNetworkInterface::Wifi:
        kinds << ConnectionKind::wifi;
        break;
      case QNetworkInterface::Ethernet:
        kinds << ConnectionKind::ethernet;
        break;
      case QNetworkInterface::Virtual:
        kinds << ConnectionKind::vpn;
        break;
      default:
        kinds << ConnectionKind::other;
    }
  }
  if (kinds.isEmpty()) kinds << ConnectionKind::none;
  return kinds;
}

}  // namespace

SystemNetworkReachability::SystemNetworkReachability(Timers& timers, QObject* parent)
    : NetworkReachability(parent), m_timers(timers) {}

void SystemNetworkReachability::watch() {
  if (m_watching) return;
  m_watching = true;
  if (QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
    auto* information = QNetworkInformation::instance();
    connect(information, &QNetworkInformation::reachabilityChanged, this, [this] { emit kindsChanged(read()); });
    connect(information, &QNetworkInformation::transportMediumChanged, this, [this] { emit kindsChanged(read()); });
  } else {
    // Without a backend nothing announces a change: look again every few seconds.
    m_poll = m_timers.periodic(5s, [this] { emit kindsChanged(read()); });
  }
}

SystemNetworkReachability::~SystemNetworkReachability() = default;

QList<ConnectionKind> SystemNetworkReachability::read() const {
  if (const auto* information = QNetworkInformation::instance()) return fromInformation(*information);
  return fromInterfaces();
}

QCoro::Task<QList<ConnectionKind>> SystemNetworkReachability::currentKinds() {
  watch();
  co_return read();
}

}  // namespace vantrel
