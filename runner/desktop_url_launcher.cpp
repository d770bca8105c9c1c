#include "desktop_url_launcher.h"

#include <QDesktopServices>

namespace vantrel {

bool DesktopUrlLauncher::openExternal(const QUrl& url) {
  return QDesktopServices::openUrl(url);
}

}  // namespace vantrel
