#include "assets/asset_paths.h"

namespace vantrel {
namespace {

QString svg(const char* name) {
  return QStringLiteral(":/assets/svgs/") + QLatin1String(name) + QStringLiteral(".svg");
}

}  // namespace

QString AssetPaths::logo() {
  return QStringLiteral(":/assets/images/logo.svg");
}

QString AssetPaths::authConfirmation() {
  return svg("auth_confirmation");
}
QString AssetPaths::success() {
  return svg("success");
}
QString AssetPaths::successPurple() {
  return svg("success_purple");
}
QString AssetPaths::screenCapture() {
  return svg("screen_capture");
}
QString AssetPaths::appUsage() {
  return svg("app_usage");
}
QString AssetPaths::browserActivity() {
  return svg("browser_activity");
}
QString AssetPaths::notification() {
  return svg("notification");
}
QString AssetPaths::trackTime() {
  return svg("track_time");
}
QString AssetPaths::submitTimeSheet() {
  return svg("submit_time_sheet");
}
QString AssetPaths::screenShot() {
  return svg("screen_shot");
}
QString AssetPaths::appBrowserUser() {
  return svg("app_browser_user");
}
QString AssetPaths::activityLevel() {
  return svg("activity_level");
}
QString AssetPaths::timeAttendance() {
  return svg("time_attendance");
}

QList<int> AssetPaths::trayClockSizes() {
  return {16, 22, 24, 32};
}

QString AssetPaths::trayClock(int size) {
  return QStringLiteral(":/assets/tray/clock_%1.svg").arg(size);
}

QStringList AssetPaths::all() {
  QStringList paths{logo(),       authConfirmation(), success(),       successPurple(), screenCapture(),
                    appUsage(),   browserActivity(),  notification(),  trackTime(),     submitTimeSheet(),
                    screenShot(), appBrowserUser(),   activityLevel(), timeAttendance()};
  for (const int size : trayClockSizes()) paths.append(trayClock(size));
  return paths;
}

}  // namespace vantrel
