#pragma once

#include "auth_service.h"
#include "auth_user.h"
#include "core/state_holder.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>

#include <optional>

namespace vantrel {

class ApiClient;
class Clock;
class DeviceInfo;
class PackageInfo;
class Timers;
class UrlLauncher;
class UserLocalStorage;

// The device sign-in as the sign-in screens observe it: register an attempt, open the browser, poll
// until the user approves, then keep the token.
class AuthProvider : public StateHolder {
  Q_OBJECT

 public:
  // Its collaborators in the app and the outside world it reaches.
  struct Deps {
    ApiClient& apiClient;
    UserLocalStorage& tokens;
    UrlLauncher& urlLauncher;
    const DeviceInfo& deviceInfo;
    const PackageInfo& packageInfo;
    const Clock& clock;
    Timers& timers;
  };

  explicit AuthProvider(Deps deps, QObject* parent = nullptr);

  QString resolveDeviceName() const;
  // True when an attempt is registered and the browser was asked to open.
  QCoro::Task<bool> initSignIn();
  // True when the browser was opened. The outcome is also kept (browserOpened()), so the waiting screen can
  // show the address instead where no browser can be opened.
  bool openVerificationPage();
  // True when the user approved and the token was stored.
  QCoro::Task<bool> pollForApproval();
  void cancelSignIn();
  void loadAppVersion();

  std::optional<QString> deviceCode() const { return m_deviceCode; }
  std::optional<QString> userCode() const { return m_userCode; }
  std::optional<QString> verificationUri() const { return m_verificationUri; }
  std::optional<QString> verificationUriComplete() const { return m_verificationUriComplete; }
  qint64 expiresInSeconds() const { return m_expiresInSeconds; }
  qint64 pollIntervalSeconds() const { return m_pollIntervalSeconds; }
  std::optional<QDateTime> expiresAt() const { return m_expiresAt; }
  // The page to open by hand where no browser could be: verificationUriComplete, else verificationUri, and only
  // when it is a web address (the one the browser would have been given). None otherwise.
  std::optional<QString> verificationAddress() const;
  // Whether the last attempt to open the verification page (initSignIn's, or a later openVerificationPage)
  // reached a browser. False before any attempt.
  bool browserOpened() const { return m_browserOpened; }
  // When the current run of failed polls began: the moment the first poll that got no readable answer was sent.
  // None while the service answers, and again as soon as any answer arrives.
  std::optional<QDateTime> unreachableSince() const { return m_unreachableSince; }
  // What the proxy did to the last poll, when the proxy is why the service is out of reach (ProxyTrouble).
  std::optional<QString> unreachableProxy() const { return m_unreachableProxy; }
  bool isLoading() const { return m_isLoading; }
  bool isPolling() const { return m_isPolling; }
  bool cancelRequested() const { return m_cancelRequested; }
  // The last user-facing failure of the flow; none while there is none.
  std::optional<QString> signInError() const { return m_signInError; }
  std::optional<AuthUser> user() const { return m_user; }
  // "Version " + version + build number, once loadAppVersion has run.
  std::optional<QString> appVersionText() const { return m_appVersionText; }

 private:
  QCoro::Task<bool> pollUntilDone(quint64 attempt);
  QCoro::Task<bool> acceptApproval(DesktopPollResult result);
  bool finishPolling(quint64 attempt, std::optional<QString> error, bool approved);
  bool launchVerificationPage();
  void setUnreachableSince(std::optional<QDateTime> since);
  void setUnreachableProxy(std::optional<QString> trouble);

  Deps m_deps;
  AuthService m_service;

  std::optional<QString> m_deviceCode;
  std::optional<QString> m_userCode;
  std::optional<QString> m_verificationUri;
  std::optional<QString> m_verificationUriComplete;
  qint64 m_expiresInSeconds = 0;
  qint64 m_pollIntervalSeconds = 3;
  std::optional<QDateTime> m_expiresAt;
  bool m_browserOpened = false;
  std::optional<QDateTime> m_unreachableSince;
  std::optional<QString> m_unreachableProxy;
  bool m_isLoading = false;
  bool m_isPolling = false;
  bool m_cancelRequested = false;
  std::optional<QString> m_signInError;
  std::optional<AuthUser> m_user;
  std::optional<QString> m_appVersionText;
  // Each poll loop belongs to one attempt; a cancel ends it even if a new loop has started since.
  quint64 m_pollAttempt = 0;
};

}  // namespace vantrel
