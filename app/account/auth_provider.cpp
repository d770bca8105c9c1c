#include "auth_provider.h"

#include "api/proxy_trouble.h"

#include "core/clock.h"
#include "core/logger.h"
#include "core/outcome.h"
#include "core/timers.h"
#include "shell/device_info.h"
#include "shell/package_info.h"
#include "shell/url_launcher.h"
#include "user_local_storage.h"

#include <QUrl>

namespace vantrel {
namespace {

const QString kTag = QStringLiteral("Auth");

}  // namespace

AuthProvider::AuthProvider(Deps deps, QObject* parent) : StateHolder(parent), m_deps(deps), m_service(deps.apiClient) {}

QString AuthProvider::resolveDeviceName() const {
  try {
    return m_deps.deviceInfo.computerName();
  } catch (const std::exception& error) {
    log(kTag, u"Failed to resolve device name: " % QString::fromUtf8(error.what()));
  }
  const QString host = m_deps.deviceInfo.hostName();
  return host.isEmpty() ? QStringLiteral("Unknown Device") : host;
}

QCoro::Task<bool> AuthProvider::initSignIn() {
  if (m_isLoading) co_return false;
  m_isLoading = true;
  m_signInError.reset();
  m_cancelRequested = false;
  notifyChanged();

  const auto envelope = co_await attempt(m_service.startDesktopSignIn(resolveDeviceName()));
  if (!envelope) {
    log(kTag, u"initSignIn failed: " % envelope.error());
    m_signInError = ProxyTrouble::of(envelope).value_or(QStringLiteral("Could not reach sign-in service"));
    m_isLoading = false;
    notifyChanged();
    co_return false;
  }
  if (!envelope->data || !envelope->data->deviceCode) {
    m_signInError = QStringLiteral("Failed to start sign-in");
    m_isLoading = false;
    notifyChanged();
    co_return false;
  }

  const DesktopInitResult& data = *envelope->data;
  m_deviceCode = data.deviceCode;
  m_userCode = data.userCode;
  m_verificationUri = data.verificationUri;
  m_verificationUriComplete = data.verificationUriComplete;
  m_expiresInSeconds = data.expiresInSeconds.value_or(600);
  m_pollIntervalSeconds = data.pollIntervalSeconds.value_or(3);
  m_expiresAt = m_deps.clock.now().addSecs(m_expiresInSeconds);
  m_unreachableSince.reset();
  m_browserOpened = launchVerificationPage();

  m_isLoading = false;
  notifyChanged();
  co_return true;
}

bool AuthProvider::openVerificationPage() {
  const bool opened = launchVerificationPage();
  if (opened != m_browserOpened) {
    m_browserOpened = opened;
    notifyChanged();
  }
  return opened;
}

std::optional<QString> AuthProvider::verificationAddress() const {
  const auto address = m_verificationUriComplete ? m_verificationUriComplete : m_verificationUri;
  if (!address) return std::nullopt;
  const QUrl url(*address, QUrl::StrictMode);
  // Shown to be opened by hand, so held to the same rule as what the app opens itself.
  if (!url.isValid() || (url.scheme() != u"https" && url.scheme() != u"http")) return std::nullopt;
  return address;
}

bool AuthProvider::launchVerificationPage() {
  const auto address = m_verificationUriComplete ? m_verificationUriComplete : m_verificationUri;
  if (!address) return false;
  try {
    const QUrl url(*address, QUrl::StrictMode);
    // The address comes from the service: only a web page may be opened, never a file or another program.
    if (!url.isValid() || (url.scheme() != u"https" && url.scheme() != u"http")) {
      throw std::runtime_error("not a web address: " + address->toStdString());
    }
    return m_deps.urlLauncher.openExternal(url);
  } catch (const std::exception& error) {
    log(kTag, u"Failed to open verification URL: " % QString::fromUtf8(error.what()));
    return false;
  }
}

QCoro::Task<bool> AuthProvider::pollForApproval() {
  if (m_isPolling) co_return false;
  if (!m_deviceCode || !m_expiresAt) {
    m_signInError = QStringLiteral("Sign-in was not started");
    notifyChanged();
    co_return false;
  }
  m_isPolling = true;
  m_cancelRequested = false;
  m_signInError.reset();
  m_unreachableSince.reset();
  notifyChanged();

  const quint64 attempt = ++m_pollAttempt;
  try {
    co_return co_await pollUntilDone(attempt);
  } catch (...) {
    if (attempt == m_pollAttempt) m_isPolling = false;
    notifyChanged();
    throw;
  }
}

QCoro::Task<bool> AuthProvider::pollUntilDone(quint64 attempt) {
  const QString deviceCode = *m_deviceCode;
  const QDateTime expiresAt = *m_expiresAt;
  while (!m_cancelRequested && attempt == m_pollAttempt) {
    if (expiresAt < m_deps.clock.now()) co_return finishPolling(attempt, QStringLiteral("Sign-in timed out"), false);

    const QDateTime sentAt = m_deps.clock.now();
    const auto envelope = co_await vantrel::attempt(m_service.pollDesktopSignIn(deviceCode));
    // A loop that a cancel or a newer attempt has overtaken no longer speaks for the service's reachability.
    if (attempt == m_pollAttempt) {
      if (!envelope && !m_unreachableSince) setUnreachableSince(sentAt);
      if (envelope) setUnreachableSince(std::nullopt);
      setUnreachableProxy(envelope ? std::nullopt : ProxyTrouble::of(envelope));
    }
    if (!envelope) {
      log(kTag, u"Poll error: " % envelope.error());
    } else if (envelope->data) {
      const DesktopPollResult& data = *envelope->data;
      if (data.pollIntervalSeconds) m_pollIntervalSeconds = *data.pollIntervalSeconds;
      switch (data.status) {
        case AuthPollStatus::Approved: {
          const bool stored = co_await acceptApproval(data);
          if (!stored)
            co_return finishPolling(attempt, QStringLiteral("Approved response missing access token"), false);
          co_return finishPolling(attempt, std::nullopt, true);
        }
        case AuthPollStatus::Expired:
          co_return finishPolling(attempt, QStringLiteral("Sign-in timed out"), false);
        case AuthPollStatus::Consumed:
          co_return finishPolling(attempt, QStringLiteral("Sign-in session no longer valid"), false);
        case AuthPollStatus::Pending:
        case AuthPollStatus::Unknown:
          break;
      }
    }
    co_await m_deps.timers.sleep(std::chrono::seconds(std::max<qint64>(1, m_pollIntervalSeconds)));
  }
  // Cancelled: the loop that a new attempt started, if any, owns isPolling now.
  if (attempt == m_pollAttempt) m_isPolling = false;
  notifyChanged();
  co_return false;
}

QCoro::Task<bool> AuthProvider::acceptApproval(DesktopPollResult result) {
  log(kTag, QStringLiteral("Sign-in approved: access token received"));
  if (!result.accessToken || result.accessToken->isEmpty()) co_return false;
  m_user = result.user;
  co_await m_deps.tokens.saveSignIn(*result.accessToken);
  co_return true;
}

bool AuthProvider::finishPolling(quint64 attempt, std::optional<QString> error, bool approved) {
  if (error) m_signInError = error;
  if (attempt == m_pollAttempt) m_isPolling = false;
  notifyChanged();
  return approved;
}

void AuthProvider::setUnreachableSince(std::optional<QDateTime> since) {
  if (since == m_unreachableSince) return;
  m_unreachableSince = since;
  notifyChanged();
}

void AuthProvider::setUnreachableProxy(std::optional<QString> trouble) {
  if (trouble == m_unreachableProxy) return;
  m_unreachableProxy = trouble;
  notifyChanged();
}

void AuthProvider::cancelSignIn() {
  m_cancelRequested = true;
  m_isPolling = false;
  ++m_pollAttempt;
  notifyChanged();
}

void AuthProvider::loadAppVersion() {
  if (m_appVersionText) return;
  try {
    m_appVersionText = u"Version " % m_deps.packageInfo.version() % m_deps.packageInfo.buildNumber();
    notifyChanged();
  } catch (const std::exception& error) {
    log(kTag, u"Failed to load app version: " % QString::fromUtf8(error.what()));
  }
}

}  // namespace vantrel
