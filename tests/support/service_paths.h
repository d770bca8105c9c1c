#pragma once

#include <QString>

namespace vantrel::test {

// The local service's paths that tests script answers for and read the journal of.
inline const QString kStart = QStringLiteral("/api/v1/me/tracking/start");
inline const QString kPause = QStringLiteral("/api/v1/me/tracking/pause");
inline const QString kResume = QStringLiteral("/api/v1/me/tracking/resume");
inline const QString kStop = QStringLiteral("/api/v1/me/tracking/stop");
inline const QString kSubmit = QStringLiteral("/api/v1/me/tracking/submit");
inline const QString kActivities = QStringLiteral("/api/v1/me/tracking/activities");
inline const QString kScreenshots = QStringLiteral("/api/v1/me/tracking/screenshots");
inline const QString kProjects = QStringLiteral("/api/v1/me/projects");
inline const QString kProfile = QStringLiteral("/api/v1/users/me");
inline const QString kRefresh = QStringLiteral("/api/v1/auth/tokens/refresh");

}  // namespace vantrel::test
