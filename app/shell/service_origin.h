#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <stdexcept>

namespace vantrel {

// A service origin given at run time that the program will not use.
class ServiceOriginError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// Where the service is for this run: the build's origin, unless the command line ("--service-origin URL" or
// "--service-origin=URL") or the environment (VANTREL_SERVICE_ORIGIN) names one on this machine, so that tests,
// scripts and a second copy run against a local service on any port. Nothing else is accepted at run time: a
// switch or a variable must never send a user's tokens to another host.
class ServiceOrigin {
 public:
  static constexpr auto kFlag = "--service-origin";
  static constexpr auto kVariable = "VANTREL_SERVICE_ORIGIN";

  // The origin to use; throws ServiceOriginError, with a message for the user, for one that is not a
  // loopback http(s) origin or a flag without its value.
  static QString forRun(const QString& buildOrigin, const QStringList& arguments,
                        const QProcessEnvironment& environment);
};

}  // namespace vantrel
