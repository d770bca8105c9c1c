#pragma once

#include <QNetworkProxyFactory>

namespace vantrel {

// The desktop's proxy settings for each request: the proxy variables (https_proxy, http_proxy, no_proxy, in either
// case), and where Qt's system proxy support reads them, the desktop's own settings and PAC files.
//
// Unlike Qt's own use of them, a request to this machine is not sent around the proxy unless no_proxy (or the
// desktop's list of hosts without a proxy) says so: the settings alone decide, as they do for other programs.
// Only the first proxy is used. A request never falls back to a direct connection when its proxy fails: the
// network may forbid one, and the failure is told as the proxy's.
class SystemProxy : public QNetworkProxyFactory {
 public:
  QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override;
};

}  // namespace vantrel
