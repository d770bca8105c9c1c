#pragma once

#include <QUrl>

namespace vantrel {

// Opens an address in the user's external application (the default web browser), never inside the app.
class UrlLauncher {
 public:
  virtual ~UrlLauncher() = default;
  // Whether the platform accepted the address.
  virtual bool openExternal(const QUrl& url) = 0;
};

}  // namespace vantrel
