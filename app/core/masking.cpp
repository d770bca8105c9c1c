#include "masking.h"

#include "json_fields.h"

#include <QRegularExpression>

#include <algorithm>

namespace vantrel {
namespace {

constexpr qsizetype kExcerptLength = 120;
// How far past the excerpt the masking looks: a run that starts inside the excerpt is seen long enough to be
// recognised as token-like, and the rest of a body of up to 32 MB is never scanned.
constexpr qsizetype kMaskedLength = kExcerptLength + 4096;

void maskInPlace(nlohmann::ordered_json& value, std::initializer_list<std::string_view> keys) {
  if (value.is_object()) {
    for (auto& [key, member] : value.items()) {
      if (std::find(keys.begin(), keys.end(), key) != keys.end() && !member.is_null()) {
        member = std::string(Masking::kMask);
      } else {
        maskInPlace(member, keys);
      }
    }
  } else if (value.is_array()) {
    for (auto& element : value) maskInPlace(element, keys);
  }
}

}  // namespace

QString Masking::secret(const QString& value) {
  return value.isEmpty() ? QStringLiteral("<none>") : QString::fromLatin1(kMask.data(), kMask.size());
}

nlohmann::ordered_json Masking::members(nlohmann::ordered_json value, std::initializer_list<std::string_view> keys) {
  maskInPlace(value, keys);
  return value;
}

QString Masking::membersInText(const QString& jsonText, std::initializer_list<std::string_view> keys) {
  if (jsonText.isEmpty()) return jsonText;
  Json parsed;
  try {
    parsed = JsonFields::parse(jsonText.toUtf8());
  } catch (const JsonReadError&) {
    // Masked before it is cut, so that no part of a token survives at the cut.
    const QString masked = tokenLikeRuns(jsonText.left(kMaskedLength));
    const bool cut = masked.size() > kExcerptLength || jsonText.size() > kMaskedLength;
    return u"<not JSON, " % QString::number(jsonText.toUtf8().size()) % u" bytes: " % masked.left(kExcerptLength) %
           (cut ? QStringLiteral("…") : QString()) % u'>';
  }
  maskInPlace(parsed, keys);
  return JsonFields::toQString(parsed.dump(-1, ' ', false, Json::error_handler_t::replace));
}

QString Masking::tokenLikeRuns(QString text) {
  // A JWT (its header always encodes to "eyJ") with all three segments, whatever their length, and any base64
  // run long enough to be a key or a token: words, numbers, dates and host names stay readable.
  static const QRegularExpression jwt(QStringLiteral(R"(eyJ[A-Za-z0-9_-]*\.[A-Za-z0-9_-]*\.[A-Za-z0-9_-]*)"));
  static const QRegularExpression longRun(QStringLiteral(R"([A-Za-z0-9_+/=-]{20,})"));
  const QString mask = QString::fromLatin1(kMask.data(), kMask.size());
  text.replace(jwt, mask);
  text.replace(longRun, mask);
  return text;
}

QString Masking::addressLogins(QString text) {
  // A scheme, "://", then everything up to the last "@" before the address's host: a password may hold any of
  // ":/?#" unescaped where a careless setting wrote it.
  static const QRegularExpression login(QStringLiteral(R"(([A-Za-z][A-Za-z0-9+.-]*://)[^\s'"]*@)"));
  return text.replace(login, u"\\1" % QString::fromLatin1(kMask.data(), kMask.size()) % u'@');
}

}  // namespace vantrel
