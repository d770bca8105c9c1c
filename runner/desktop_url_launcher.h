#pragma once

#include "shell/url_launcher.h"

namespace vantrel {

// Hands addresses to the desktop's default handler.
class DesktopUrlLauncher final : public UrlLauncher {
 public:
  bool openExternal(const QUrl& url) override;
};

}  // namespace vantrel
