#pragma once

#include "shell/url_launcher.h"

#include <QList>

#include <functional>

namespace vantrel::test {

// Keeps every address the app asked to open; a test may act on each one (approve a sign-in, say).
class RecordingUrlLauncher final : public UrlLauncher {
 public:
  bool accept = true;
  QList<QUrl> opened;
  std::function<void(const QUrl&)> onOpen;

  bool openExternal(const QUrl& url) override {
    opened << url;
    if (onOpen) onOpen(url);
    return accept;
  }
};

}  // namespace vantrel::test
