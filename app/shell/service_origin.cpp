#include "service_origin.h"

#include <QHostAddress>
#include <QUrl>

namespace vantrel {
namespace {

std::optional<QString> fromArguments(const QStringList& arguments) {
  const QString flag = QLatin1String(ServiceOrigin::kFlag);
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    if (arguments[i].startsWith(flag + u'=')) return arguments[i].mid(flag.size() + 1);
    if (arguments[i] == flag) {
      if (i + 1 == arguments.size())
        throw ServiceOriginError("--service-origin needs an address, e.g. http://127.0.0.1:8787");
      return arguments[i + 1];
    }
  }
  return std::nullopt;
}

bool isLoopback(const QString& host) {
  return host.compare(u"localhost", Qt::CaseInsensitive) == 0 || QHostAddress(host).isLoopback();
}

QString checked(const QString& text) {
  const QUrl url(text, QUrl::StrictMode);
  const bool webScheme = url.scheme() == u"http" || url.scheme() == u"https";
  const bool originOnly =
      url.userInfo().isEmpty() && (url.path().isEmpty() || url.path() == u"/") && !url.hasQuery() && !url.hasFragment();
  if (!url.isValid() || !webScheme || !originOnly || !isLoopback(url.host())) {
    throw ServiceOriginError("the service origin \"" + text.toStdString() +
                             "\" is refused: only an http(s) origin on this machine (127.0.0.1, ::1 or localhost) "
                             "can be given at run time");
  }
  QUrl origin = url;
  origin.setPath(QString());
  return origin.toString();
}

}  // namespace

QString ServiceOrigin::forRun(const QString& buildOrigin, const QStringList& arguments,
                              const QProcessEnvironment& environment) {
  if (const auto given = fromArguments(arguments)) return checked(*given);
  if (environment.contains(QLatin1String(kVariable))) return checked(environment.value(QLatin1String(kVariable)));
  return buildOrigin;
}

}  // namespace vantrel
