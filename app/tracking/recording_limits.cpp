#include "recording_limits.h"

#include "channels/native_channels.h"
#include "core/outcome.h"
#include "shell/channel_call.h"

#include <QPointer>

using namespace std::chrono_literals;

namespace vantrel {
namespace {

// The native side answers from what it decided at start; a late answer changes nothing of the session.
constexpr auto kAnswerTimeout = 5s;
// One notice per kind of recording is all there can be; a longer text is not a notice.
constexpr std::size_t kMaxLimits = 3;
constexpr qsizetype kMaxNoticeLength = 400;

std::optional<RecordingLimits::What> whatOf(const std::string& name) {
  if (name == "screenshots") return RecordingLimits::What::Screenshots;
  if (name == "activity") return RecordingLimits::What::Activity;
  if (name == "activeApp") return RecordingLimits::What::ActiveApp;
  return std::nullopt;
}

// [{ "what", "off", "notice" }]; an entry of another shape, an unknown kind or an empty notice is left out.
QList<RecordingLimits::Limit> limitsIn(const channels::ChannelValue& answer) {
  QList<RecordingLimits::Limit> limits;
  const channels::ChannelValue::List* entries = answer.asList();
  if (!entries) return limits;
  for (const channels::ChannelValue& entry : *entries) {
    if (std::size_t(limits.size()) == kMaxLimits) break;
    const channels::ChannelValue* what = entry.find("what");
    const channels::ChannelValue* off = entry.find("off");
    const channels::ChannelValue* notice = entry.find("notice");
    const std::string* whatName = what ? what->asString() : nullptr;
    const std::string* noticeText = notice ? notice->asString() : nullptr;
    const std::optional<RecordingLimits::What> kind = whatName ? whatOf(*whatName) : std::nullopt;
    const std::optional<bool> isOff = off ? off->toBool() : std::nullopt;
    if (!kind || !noticeText || !isOff) continue;
    const QString text = QString::fromStdString(*noticeText).trimmed().left(kMaxNoticeLength);
    if (text.isEmpty()) continue;
    limits.append({*kind, *isOff, text});
  }
  return limits;
}

}  // namespace

RecordingLimits::RecordingLimits(channels::Messenger& messenger, Timers& timers, QObject* parent)
    : QObject(parent), m_channel(messenger, channels::NativeChannels::recording), m_timers(timers) {}

QCoro::Task<> RecordingLimits::refresh() {
  const QPointer<RecordingLimits> self(this);
  QCoro::Task<channels::ChannelValue> call =
      invokeChannelMethod(m_channel, "getLimits", channels::ChannelValue(), m_timers, kAnswerTimeout);
  const auto answer = co_await attempt(std::move(call));
  if (!self || !answer) co_return;
  update(limitsIn(*answer));
}

void RecordingLimits::refused(What what, const QString& notice) {
  const Limit limit{what, true, notice.trimmed().left(kMaxNoticeLength)};
  if (m_refused.contains(limit)) return;
  m_refused.removeIf([what](const Limit& known) { return known.what == what; });
  m_refused.append(limit);
  emit changed();
}

void RecordingLimits::recorded(What what) {
  if (m_refused.removeIf([what](const Limit& known) { return known.what == what; }) > 0) emit changed();
}

void RecordingLimits::update(QList<Limit> told) {
  if (told == m_told) return;
  m_told = std::move(told);
  emit changed();
}

const RecordingLimits::Limit* RecordingLimits::find(What what) const {
  // What a channel refused this run is the latest word on it.
  for (const Limit& limit : m_refused) {
    if (limit.what == what) return &limit;
  }
  for (const Limit& limit : m_told) {
    if (limit.what == what) return &limit;
  }
  return nullptr;
}

QList<RecordingLimits::Limit> RecordingLimits::limits() const {
  QList<Limit> all;
  for (What what : {What::Screenshots, What::Activity, What::ActiveApp}) {
    if (const Limit* limit = find(what)) all.append(*limit);
  }
  return all;
}

bool RecordingLimits::isOff(What what) const {
  const Limit* limit = find(what);
  return limit && limit->off;
}

}  // namespace vantrel
