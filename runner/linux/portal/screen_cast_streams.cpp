#include "screen_cast_streams.h"

#include "video_frame_image.h"

#include <pipewire/pipewire.h>
#include <spa/buffer/meta.h>
#include <spa/param/video/format-utils.h>
#include <spa/pod/builder.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <optional>
#include <utility>

#include <unistd.h>

namespace vantrel {
namespace {

// Far above any real monitor's side; a size past it is not one.
constexpr uint32_t maxSide = 1 << 15;

void initialisePipeWire() {
  static std::once_flag once;
  std::call_once(once, [] { pw_init(nullptr, nullptr); });
}

// Raw video of one of the 4-byte layouts we read; the producer picks the size and rate.
const spa_pod* formatParam(spa_pod_builder& builder) {
  const spa_rectangle size{1280, 800};
  const spa_rectangle minSize{1, 1};
  const spa_rectangle maxSize{maxSide, maxSide};
  const spa_fraction rate{0, 1};
  const spa_fraction minRate{0, 1};
  const spa_fraction maxRate{1000, 1};
  return static_cast<const spa_pod*>(spa_pod_builder_add_object(
      &builder, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat, SPA_FORMAT_mediaType, SPA_POD_Id(SPA_MEDIA_TYPE_video),
      SPA_FORMAT_mediaSubtype, SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw), SPA_FORMAT_VIDEO_format,
      SPA_POD_CHOICE_ENUM_Id(5, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRA,
                             SPA_VIDEO_FORMAT_RGBx, SPA_VIDEO_FORMAT_RGBA),
      SPA_FORMAT_VIDEO_size, SPA_POD_CHOICE_RANGE_Rectangle(&size, &minSize, &maxSize), SPA_FORMAT_VIDEO_framerate,
      SPA_POD_CHOICE_RANGE_Fraction(&rate, &minRate, &maxRate)));
}

std::optional<VideoFrame::Order> orderOf(uint32_t format) {
  switch (format) {
    case SPA_VIDEO_FORMAT_BGRx:
    case SPA_VIDEO_FORMAT_BGRA:
      return VideoFrame::Order::Bgrx;
    case SPA_VIDEO_FORMAT_RGBx:
    case SPA_VIDEO_FORMAT_RGBA:
      return VideoFrame::Order::Rgbx;
    default:
      return std::nullopt;
  }
}

}  // namespace

struct ScreenCastStreams::Stream {
  ScreenCastStreams* owner = nullptr;
  pw_stream* stream = nullptr;
  spa_hook listener{};
  // Set once a format of ours is negotiated.
  std::optional<VideoFrame::Order> order;
  QSize size;
  // True while a grab waits for this stream's frame, which it then holds.
  bool wanted = false;
  QImage frame;
  // The latest buffer while the streams are kept, not given back until a newer one comes.
  pw_buffer* held = nullptr;

  QImage imageOf(const spa_buffer& buffer) const;
};

QImage ScreenCastStreams::Stream::imageOf(const spa_buffer& buffer) const {
  if (!order || buffer.n_datas < 1 || !buffer.datas) return {};
  const spa_data& data = buffer.datas[0];
  // Only what was mapped for us: MAP_BUFFERS maps memory file descriptors.
  if ((data.type != SPA_DATA_MemPtr && data.type != SPA_DATA_MemFd) || !data.data || !data.chunk) return {};
  const spa_chunk& chunk = *data.chunk;
  if ((chunk.flags & SPA_CHUNK_FLAG_CORRUPTED) || chunk.offset > data.maxsize ||
      chunk.size > data.maxsize - chunk.offset) {
    return {};
  }
  const auto* header =
      static_cast<const spa_meta_header*>(spa_buffer_find_meta_data(&buffer, SPA_META_Header, sizeof(spa_meta_header)));
  if (header && (header->flags & SPA_META_HEADER_FLAG_CORRUPTED)) return {};
  QRect crop;
  const auto* region = static_cast<const spa_meta_region*>(
      spa_buffer_find_meta_data(&buffer, SPA_META_VideoCrop, sizeof(spa_meta_region)));
  if (region && spa_meta_region_is_valid(region) && region->region.size.width <= maxSide &&
      region->region.size.height <= maxSide) {
    crop = QRect(region->region.position.x, region->region.position.y, int(region->region.size.width),
                 int(region->region.size.height));
  }
  return videoFrameImage(
      {*order, size, chunk.stride, static_cast<const unsigned char*>(data.data) + chunk.offset, chunk.size, crop});
}

struct ScreenCastStreams::Events {
  static void coreError(void* owner, uint32_t id, int /*seq*/, int /*res*/, const char* /*message*/) {
    // The remote's own failures; those of a single object show on its stream.
    if (id == PW_ID_CORE) lose(*static_cast<ScreenCastStreams*>(owner));
  }

  static void stateChanged(void* stream, pw_stream_state /*old*/, pw_stream_state state, const char* /*error*/) {
    // Disconnected (its node went away) or failed: streams here never reconnect.
    if (state == PW_STREAM_STATE_ERROR || state == PW_STREAM_STATE_UNCONNECTED) {
      lose(*static_cast<Stream*>(stream)->owner);
    }
  }

  static void paramChanged(void* data, uint32_t id, const spa_pod* param) {
    auto& stream = *static_cast<Stream*>(data);
    if (id != SPA_PARAM_Format || !param) return;
    stream.order.reset();
    spa_video_info_raw info{};
    uint32_t mediaType = 0;
    uint32_t mediaSubtype = 0;
    if (spa_format_parse(param, &mediaType, &mediaSubtype) < 0 || mediaType != SPA_MEDIA_TYPE_video ||
        mediaSubtype != SPA_MEDIA_SUBTYPE_raw || spa_format_video_raw_parse(param, &info) < 0) {
      return;
    }
    if (info.size.width == 0 || info.size.height == 0 || info.size.width > maxSide || info.size.height > maxSide) {
      return;
    }
    stream.order = orderOf(info.format);
    stream.size = QSize(int(info.size.width), int(info.size.height));

    uint8_t buffer[1024];
    spa_pod_builder builder = SPA_POD_BUILDER_INIT(buffer, sizeof(buffer));
    const spa_pod* params[3];
    params[0] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &builder, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers, SPA_PARAM_BUFFERS_dataType,
        SPA_POD_CHOICE_FLAGS_Int((1 << SPA_DATA_MemPtr) | (1 << SPA_DATA_MemFd))));
    params[1] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &builder, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type, SPA_POD_Id(SPA_META_Header),
        SPA_PARAM_META_size, SPA_POD_Int(sizeof(spa_meta_header))));
    params[2] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &builder, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type, SPA_POD_Id(SPA_META_VideoCrop),
        SPA_PARAM_META_size, SPA_POD_Int(sizeof(spa_meta_region))));
    pw_stream_update_params(stream.stream, params, 3);
  }

  static void process(void* data) {
    auto& stream = *static_cast<Stream*>(data);
    // Only the latest counts; the others go straight back.
    pw_buffer* latest = nullptr;
    while (pw_buffer* next = pw_stream_dequeue_buffer(stream.stream)) {
      if (latest) pw_stream_queue_buffer(stream.stream, latest);
      latest = next;
    }
    if (!latest) return;
    if (stream.wanted && stream.frame.isNull() && latest->buffer) {
      stream.frame = stream.imageOf(*latest->buffer);
      if (!stream.frame.isNull()) pw_thread_loop_signal(stream.owner->m_loop, false);
    }
    if (stream.owner->m_kept) std::swap(stream.held, latest);
    if (latest) pw_stream_queue_buffer(stream.stream, latest);
  }

  static void removeBuffer(void* data, pw_buffer* buffer) {
    auto& stream = *static_cast<Stream*>(data);
    if (stream.held == buffer) stream.held = nullptr;
  }

  static void lose(ScreenCastStreams& owner) {
    owner.m_lost = true;
    pw_thread_loop_signal(owner.m_loop, false);
  }

  static constexpr pw_core_events core = [] {
    pw_core_events events{};
    events.version = PW_VERSION_CORE_EVENTS;
    events.error = coreError;
    return events;
  }();
  static constexpr pw_stream_events stream = [] {
    pw_stream_events events{};
    events.version = PW_VERSION_STREAM_EVENTS;
    events.state_changed = stateChanged;
    events.param_changed = paramChanged;
    events.process = process;
    events.remove_buffer = removeBuffer;
    return events;
  }();
};

ScreenCastStreams::ScreenCastStreams() = default;

std::unique_ptr<ScreenCastStreams> ScreenCastStreams::open(int remote, const QList<quint32>& nodes, QString* whyNot) {
  initialisePipeWire();
  std::unique_ptr<ScreenCastStreams> streams(new ScreenCastStreams);
  const auto fail = [&](const char* why) {
    if (whyNot) *whyNot = QString::fromLatin1(why);
    return nullptr;
  };
  streams->m_loop = pw_thread_loop_new("vantrel-screen-cast", nullptr);
  if (!streams->m_loop) {
    close(remote);
    return fail("PipeWire's thread could not be made");
  }
  streams->m_context = pw_context_new(pw_thread_loop_get_loop(streams->m_loop), nullptr, 0);
  if (!streams->m_context || pw_thread_loop_start(streams->m_loop) < 0) {
    close(remote);
    return fail("PipeWire could not be set up");
  }

  pw_thread_loop_lock(streams->m_loop);
  // Owns the socket from here on.
  streams->m_core = pw_context_connect_fd(streams->m_context, remote, nullptr, 0);
  if (!streams->m_core) {
    pw_thread_loop_unlock(streams->m_loop);
    return fail("the screen-cast remote of PipeWire could not be connected");
  }
  streams->m_coreListener = std::make_unique<spa_hook>();
  pw_core_add_listener(streams->m_core, streams->m_coreListener.get(), &Events::core, streams.get());
  for (const quint32 node : nodes) {
    auto stream = std::make_unique<Stream>();
    stream->owner = streams.get();
    stream->stream = pw_stream_new(streams->m_core, "vantrel-screenshot",
                                   pw_properties_new(PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CATEGORY, "Capture",
                                                     PW_KEY_MEDIA_ROLE, "Screen", nullptr));
    if (!stream->stream) continue;
    pw_stream_add_listener(stream->stream, &stream->listener, &Events::stream, stream.get());
    uint8_t buffer[1024];
    spa_pod_builder builder = SPA_POD_BUILDER_INIT(buffer, sizeof(buffer));
    const spa_pod* params[] = {formatParam(builder)};
    const auto flags = pw_stream_flags(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS |
                                       PW_STREAM_FLAG_INACTIVE | PW_STREAM_FLAG_DONT_RECONNECT);
    // Kept even when connecting fails: its state says so and the set counts as lost.
    pw_stream_connect(stream->stream, PW_DIRECTION_INPUT, node, flags, params, 1);
    streams->m_streams.push_back(std::move(stream));
  }
  pw_thread_loop_unlock(streams->m_loop);
  if (streams->m_streams.empty()) return fail("PipeWire made no stream");
  return streams;
}

ScreenCastStreams::~ScreenCastStreams() {
  if (m_loop) pw_thread_loop_lock(m_loop);
  for (const std::unique_ptr<Stream>& stream : m_streams) {
    spa_hook_remove(&stream->listener);
    pw_stream_destroy(stream->stream);
  }
  if (m_core) {
    spa_hook_remove(m_coreListener.get());
    pw_core_disconnect(m_core);
  }
  if (m_loop) {
    pw_thread_loop_unlock(m_loop);
    pw_thread_loop_stop(m_loop);
  }
  if (m_context) pw_context_destroy(m_context);
  if (m_loop) pw_thread_loop_destroy(m_loop);
}

QList<QImage> ScreenCastStreams::grab(std::chrono::milliseconds wait) {
  QList<QImage> frames;
  pw_thread_loop_lock(m_loop);
  timespec deadline{};
  pw_thread_loop_get_time(m_loop, &deadline, std::chrono::nanoseconds(wait).count());
  for (const std::unique_ptr<Stream>& stream : m_streams) {
    // A kept stream's latest buffer shows the screen as it is: its producer sends a newer one at each change.
    stream->frame = stream->held && stream->held->buffer ? stream->imageOf(*stream->held->buffer) : QImage();
    stream->wanted = true;
    pw_stream_set_active(stream->stream, true);
  }
  const auto waiting = [this] {
    return std::any_of(m_streams.cbegin(), m_streams.cend(), [](const auto& stream) { return stream->frame.isNull(); });
  };
  while (!m_lost && waiting()) {
    if (pw_thread_loop_timed_wait_full(m_loop, &deadline) == -ETIMEDOUT) break;
  }
  for (const std::unique_ptr<Stream>& stream : m_streams) {
    stream->wanted = false;
    pw_stream_set_active(stream->stream, m_kept);
    frames.append(std::exchange(stream->frame, QImage()));
  }
  pw_thread_loop_unlock(m_loop);
  return frames;
}

void ScreenCastStreams::keepStreaming() {
  pw_thread_loop_lock(m_loop);
  m_kept = true;
  for (const std::unique_ptr<Stream>& stream : m_streams) pw_stream_set_active(stream->stream, true);
  pw_thread_loop_unlock(m_loop);
}

bool ScreenCastStreams::isLost() const {
  pw_thread_loop_lock(m_loop);
  const bool lost = m_lost;
  pw_thread_loop_unlock(m_loop);
  return lost;
}

}  // namespace vantrel
