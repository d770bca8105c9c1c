#include "system_proxy.h"

namespace vantrel {

QList<QNetworkProxy> SystemProxy::queryProxy(const QNetworkProxyQuery& query) {
  const QList<QNetworkProxy> proxies = systemProxyForQuery(query);
  return {proxies.value(0, QNetworkProxy(QNetworkProxy::NoProxy))};
}

}  // namespace vantrel
