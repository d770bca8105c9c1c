#include "unended_session.h"

#include "api/api_error.h"

#include <QRegularExpression>

namespace vantrel {

std::optional<QString> unendedTimeLogOf(const StepFailure& failure) {
  const std::optional<ApiError> error = failure.errorAs<ApiError>();
  if (!error) return std::nullopt;
  const QString text = error->message().toLower();
  if (!text.contains(u"already have") || !text.contains(u"timer")) return std::nullopt;
  static const QRegularExpression uuid(QStringLiteral("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}"));
  const QRegularExpressionMatch match = uuid.match(text);
  return match.hasMatch() ? match.captured(0) : QStringLiteral("unknown");
}

}  // namespace vantrel
