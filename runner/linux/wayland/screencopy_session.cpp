#include "wayland/screencopy_session.h"

#include "monitor_grabber.h"
#include "wayland/wayland_proxy.h"
#include "wayland/wayland_wait.h"

#include <wayland-client.h>
#include <wlr-screencopy-unstable-v1-client-protocol.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <optional>
#include <utility>

namespace vantrel {

namespace {

// The versions whose events are handled here.
constexpr uint32_t kManagerVersion = 3;
constexpr uint32_t kShmVersion = 1;
// The first with a request to release it.
constexpr uint32_t kOutputVersion = WL_OUTPUT_RELEASE_SINCE_VERSION;

// A compositor answers a roundtrip in microseconds and copies a frame within its next repaint, a few milliseconds.
constexpr std::chrono::milliseconds kAnswerWithin{2000};
constexpr std::chrono::milliseconds kFrameWithin{5000};

void releaseOutput(wl_output* output) {
  if (wl_output_get_version(output) >= WL_OUTPUT_RELEASE_SINCE_VERSION) {
    wl_output_release(output);
  } else {
    wl_output_destroy(output);
  }
}

// What the compositor says of one frame. Its buffer offers are kept only when they describe one we read: pixels as
// 32-bit little-endian words of XRGB or ARGB, which is what QImage's RGB32 and ARGB32 are in memory on this
// little-endian platform.
struct Frame {
  struct Buffer {
    QImage::Format format;
    uint32_t width;
    uint32_t height;
    uint32_t stride;

    qsizetype bytes() const { return qsizetype(stride) * height; }
  };

  // From version 3 the compositor may offer several buffers and then says it is done; before, it offers one.
  bool described() const { return version >= 3 ? buffersDone : bufferOffered; }
  void offer(uint32_t shmFormat, uint32_t width, uint32_t height, uint32_t stride);

  uint32_t version;
  bool bufferOffered = false;
  bool buffersDone = false;
  std::optional<Buffer> buffer = std::nullopt;
  bool yInverted = false;
  bool ready = false;
  bool failed = false;
};

void Frame::offer(uint32_t shmFormat, uint32_t width, uint32_t height, uint32_t stride) {
  bufferOffered = true;
  if (buffer) return;
  QImage::Format format;
  if (shmFormat == WL_SHM_FORMAT_XRGB8888) {
    format = QImage::Format_RGB32;
  } else if (shmFormat == WL_SHM_FORMAT_ARGB8888) {
    format = QImage::Format_ARGB32;
  } else {
    return;
  }
  const Buffer offered{format, width, height, stride};
  // Rows of whole pixels, and no more memory than the largest image we read.
  const bool sane = width > 0 && height > 0 && qint64(width) * height <= MonitorGrabber::maxPixels &&
                    stride >= qint64(width) * 4 && stride % 4 == 0 && offered.bytes() <= MonitorGrabber::maxPixels * 4;
  if (sane) buffer = offered;
}

const zwlr_screencopy_frame_v1_listener kFrameListener{
    .buffer = [](void* data, zwlr_screencopy_frame_v1*, uint32_t format, uint32_t width, uint32_t height,
                 uint32_t stride) { static_cast<Frame*>(data)->offer(format, width, height, stride); },
    .flags =
        [](void* data, zwlr_screencopy_frame_v1*, uint32_t flags) {
          static_cast<Frame*>(data)->yInverted = flags & ZWLR_SCREENCOPY_FRAME_V1_FLAGS_Y_INVERT;
        },
    .ready = [](void* data, zwlr_screencopy_frame_v1*, uint32_t, uint32_t,
                uint32_t) { static_cast<Frame*>(data)->ready = true; },
    .failed = [](void* data, zwlr_screencopy_frame_v1*) { static_cast<Frame*>(data)->failed = true; },
    .damage = [](void*, zwlr_screencopy_frame_v1*, uint32_t, uint32_t, uint32_t, uint32_t) {},
    .linux_dmabuf = [](void*, zwlr_screencopy_frame_v1*, uint32_t, uint32_t, uint32_t) {},
    .buffer_done = [](void* data, zwlr_screencopy_frame_v1*) { static_cast<Frame*>(data)->buffersDone = true; },
};

// Memory shared with the compositor, mapped here. Sealed against shrinking: the compositor gets the file too, and
// a file cut short under our mapping would end the process with SIGBUS at the first read past its end.
class SharedMemory {
 public:
  static std::optional<SharedMemory> make(qsizetype size) {
    const int fd = memfd_create("vantrel-screencopy", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0) return std::nullopt;
    void* data = MAP_FAILED;
    if (ftruncate(fd, off_t(size)) == 0 && fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK) == 0) {
      data = mmap(nullptr, size_t(size), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    }
    if (data == MAP_FAILED) {
      close(fd);
      return std::nullopt;
    }
    return SharedMemory(fd, data, size);
  }

  SharedMemory(SharedMemory&& other) noexcept
      : m_fd(std::exchange(other.m_fd, -1)), m_data(std::exchange(other.m_data, nullptr)), m_size(other.m_size) {}
  SharedMemory& operator=(SharedMemory&&) = delete;
  ~SharedMemory() {
    if (m_data) munmap(m_data, size_t(m_size));
    if (m_fd >= 0) close(m_fd);
  }

  int fd() const { return m_fd; }
  qsizetype size() const { return m_size; }

  // The pixels as an image that keeps the mapping, without a copy; this object lets go of it.
  QImage takeImage(const Frame::Buffer& buffer) {
    struct Mapping {
      void* data;
      qsizetype size;
    };
    auto* mapping = new Mapping{std::exchange(m_data, nullptr), m_size};
    return QImage(
        static_cast<uchar*>(mapping->data), int(buffer.width), int(buffer.height), qsizetype(buffer.stride),
        buffer.format,
        [](void* info) {
          auto* kept = static_cast<Mapping*>(info);
          munmap(kept->data, size_t(kept->size));
          delete kept;
        },
        mapping);
  }

 private:
  SharedMemory(int fd, void* data, qsizetype size) : m_fd(fd), m_data(data), m_size(size) {}

  int m_fd;
  void* m_data;
  qsizetype m_size;
};

}  // namespace

std::unique_ptr<ScreencopySession> ScreencopySession::open(const QString& displayName, QString* whyNot) {
  WaylandRegistry::Connection connection = WaylandRegistry::connect(displayName, whyNot);
  if (!connection.display) return nullptr;
  std::unique_ptr<ScreencopySession> session(new ScreencopySession(connection.display, std::move(connection.registry)));
  session->m_manager = static_cast<zwlr_screencopy_manager_v1*>(
      session->m_registry->bind(zwlr_screencopy_manager_v1_interface, kManagerVersion));
  session->m_shm = static_cast<wl_shm*>(session->m_registry->bind(wl_shm_interface, kShmVersion));
  if (!session->m_manager || !session->m_shm) {
    *whyNot = session->m_manager ? QStringLiteral("the compositor offers no shared memory")
                                 : QStringLiteral("the compositor does not let its outputs be copied");
    return nullptr;
  }
  return session;
}

ScreencopySession::ScreencopySession(wl_display* display, std::unique_ptr<WaylandRegistry> registry)
    : m_display(display), m_registry(std::move(registry)) {}

ScreencopySession::~ScreencopySession() {
  if (m_manager) zwlr_screencopy_manager_v1_destroy(m_manager);
  if (m_shm) wl_shm_destroy(m_shm);
  m_registry.reset();
  wl_display_disconnect(m_display);
}

bool ScreencopySession::refresh() {
  return !m_stalled && roundtripWithin(m_display, kAnswerWithin);
}

QList<WaylandRegistry::Global> ScreencopySession::outputs() const {
  QList<WaylandRegistry::Global> outputs;
  for (const WaylandRegistry::Global& global : m_registry->globals()) {
    if (global.interface == wl_output_interface.name && outputs.size() < MonitorGrabber::maxMonitors) {
      outputs.append(global);
    }
  }
  return outputs;
}

QImage ScreencopySession::capture(const WaylandRegistry::Global& output) {
  if (m_stalled) return {};
  // Declared in the order they are made, so that each goes before what it refers to.
  const WaylandProxy<wl_output, releaseOutput> screen(
      static_cast<wl_output*>(m_registry->bind(output, wl_output_interface, kOutputVersion)));
  if (!screen) return {};
  Frame frame{.version = zwlr_screencopy_manager_v1_get_version(m_manager)};
  const WaylandProxy<zwlr_screencopy_frame_v1, zwlr_screencopy_frame_v1_destroy> copy(
      zwlr_screencopy_manager_v1_capture_output(m_manager, 0, screen.get()));
  zwlr_screencopy_frame_v1_add_listener(copy.get(), &kFrameListener, &frame);
  const auto waitFor = [this](const std::function<bool()>& done) {
    if (!dispatchUntil(m_display, done, kFrameWithin)) m_stalled = true;
    return !m_stalled;
  };

  if (!waitFor([&] { return frame.failed || frame.described(); }) || frame.failed || !frame.buffer) return {};
  const Frame::Buffer& offered = *frame.buffer;
  std::optional<SharedMemory> memory = SharedMemory::make(offered.bytes());
  if (!memory) return {};
  wl_shm_pool* pool = wl_shm_create_pool(m_shm, memory->fd(), int32_t(memory->size()));
  const WaylandProxy<wl_buffer, wl_buffer_destroy> buffer(wl_shm_pool_create_buffer(
      pool, 0, int32_t(offered.width), int32_t(offered.height), int32_t(offered.stride),
      offered.format == QImage::Format_RGB32 ? WL_SHM_FORMAT_XRGB8888 : WL_SHM_FORMAT_ARGB8888));
  // The buffer keeps the pool's memory.
  wl_shm_pool_destroy(pool);
  zwlr_screencopy_frame_v1_copy(copy.get(), buffer.get());

  if (!waitFor([&] { return frame.failed || frame.ready; }) || frame.failed) return {};
  QImage image = memory->takeImage(offered);
  return frame.yInverted ? image.mirrored(false, true) : image;
}

}  // namespace vantrel
