#include "wayland/foreign_toplevel_watch.h"

#include "wayland/wayland_connection.h"

#include <wayland-client.h>
#include <wlr-foreign-toplevel-management-unstable-v1-client-protocol.h>

#include <QByteArray>

#include <algorithm>

namespace vantrel {

namespace {

// The version whose events are handled here.
constexpr uint32_t kManagerVersion = 3;

// The compositor's text; nothing when it is longer than `maxBytes`.
std::optional<QString> boundedText(const char* text, qsizetype maxBytes) {
  const qsizetype length = qsizetype(qstrnlen(text, size_t(maxBytes) + 1));
  if (length > maxBytes) return std::nullopt;
  return QString::fromUtf8(text, length);
}

}  // namespace

// Its texts as the compositor's last "done" committed them, and each property as sent since; whether it has the
// focus, once committed, is the watch's m_active.
struct ForeignToplevelWatch::Toplevel {
  Toplevel(ForeignToplevelWatch* watch, zwlr_foreign_toplevel_handle_v1* handle) : watch(watch), handle(handle) {}

  ForeignToplevelWatch* watch;
  zwlr_foreign_toplevel_handle_v1* handle;
  QString appId;
  QString pendingAppId;
  bool pendingActivated = false;
};

std::unique_ptr<ForeignToplevelWatch> ForeignToplevelWatch::open(WaylandConnection& connection, QString* whyNot) {
  static const zwlr_foreign_toplevel_manager_v1_listener listener{
      .toplevel =
          [](void* data, zwlr_foreign_toplevel_manager_v1*, zwlr_foreign_toplevel_handle_v1* handle) {
            static_cast<ForeignToplevelWatch*>(data)->follow(handle);
          },
      .finished = [](void* data,
                     zwlr_foreign_toplevel_manager_v1*) { static_cast<ForeignToplevelWatch*>(data)->finished(); },
  };
  auto* manager =
      connection.bind<zwlr_foreign_toplevel_manager_v1>(zwlr_foreign_toplevel_manager_v1_interface, kManagerVersion);
  if (!manager) {
    *whyNot = QStringLiteral("the compositor does not list its windows");
    return nullptr;
  }
  std::unique_ptr<ForeignToplevelWatch> watch(new ForeignToplevelWatch(connection, manager));
  zwlr_foreign_toplevel_manager_v1_add_listener(manager, &listener, watch.get());
  return watch;
}

ForeignToplevelWatch::ForeignToplevelWatch(const WaylandConnection& connection,
                                           zwlr_foreign_toplevel_manager_v1* manager)
    : m_connection(connection), m_manager(manager) {}

ForeignToplevelWatch::~ForeignToplevelWatch() {
  for (const std::unique_ptr<Toplevel>& toplevel : m_toplevels)
    zwlr_foreign_toplevel_handle_v1_destroy(toplevel->handle);
  if (m_manager) {
    // The compositor answers with "finished" and lets go of it; that answer finds no one, as it should.
    zwlr_foreign_toplevel_manager_v1_stop(m_manager);
    zwlr_foreign_toplevel_manager_v1_destroy(m_manager);
  }
}

std::optional<QString> ForeignToplevelWatch::activeAppId() const {
  const Toplevel* toplevel = active();
  if (!toplevel || toplevel->appId.isEmpty()) return std::nullopt;
  return toplevel->appId;
}

const ForeignToplevelWatch::Toplevel* ForeignToplevelWatch::active() const {
  return m_connection.isLost() ? nullptr : m_active;
}

void ForeignToplevelWatch::follow(zwlr_foreign_toplevel_handle_v1* handle) {
  static const zwlr_foreign_toplevel_handle_v1_listener listener{
      // A window's title may show what the user works on: it is not read, let alone kept.
      .title = [](void*, zwlr_foreign_toplevel_handle_v1*, const char*) {},
      .app_id =
          [](void* data, zwlr_foreign_toplevel_handle_v1*, const char* appId) {
            static_cast<Toplevel*>(data)->pendingAppId = boundedText(appId, maxTextBytes).value_or(QString());
          },
      .output_enter = [](void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {},
      .output_leave = [](void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {},
      .state =
          [](void* data, zwlr_foreign_toplevel_handle_v1*, wl_array* states) {
            const auto* first = static_cast<const uint32_t*>(states->data);
            const uint32_t* last = first + states->size / sizeof(uint32_t);
            static_cast<Toplevel*>(data)->pendingActivated =
                std::find(first, last, uint32_t(ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_ACTIVATED)) != last;
          },
      .done =
          [](void* data, zwlr_foreign_toplevel_handle_v1*) {
            auto* toplevel = static_cast<Toplevel*>(data);
            toplevel->watch->commit(*toplevel);
          },
      .closed =
          [](void* data, zwlr_foreign_toplevel_handle_v1*) {
            auto* toplevel = static_cast<Toplevel*>(data);
            toplevel->watch->forget(*toplevel);
          },
      .parent = [](void*, zwlr_foreign_toplevel_handle_v1*, zwlr_foreign_toplevel_handle_v1*) {},
  };
  if (m_toplevels.size() >= size_t(maxToplevels)) {
    zwlr_foreign_toplevel_handle_v1_destroy(handle);
    return;
  }
  m_toplevels.push_back(std::make_unique<Toplevel>(this, handle));
  zwlr_foreign_toplevel_handle_v1_add_listener(handle, &listener, m_toplevels.back().get());
}

void ForeignToplevelWatch::commit(Toplevel& toplevel) {
  toplevel.appId = toplevel.pendingAppId;
  if (toplevel.pendingActivated) {
    m_active = &toplevel;
  } else if (m_active == &toplevel) {
    m_active = nullptr;
  }
}

void ForeignToplevelWatch::forget(Toplevel& toplevel) {
  if (m_active == &toplevel) m_active = nullptr;
  zwlr_foreign_toplevel_handle_v1_destroy(toplevel.handle);
  std::erase_if(m_toplevels, [&](const std::unique_ptr<Toplevel>& kept) { return kept.get() == &toplevel; });
}

void ForeignToplevelWatch::finished() {
  zwlr_foreign_toplevel_manager_v1_destroy(m_manager);
  m_manager = nullptr;
}

}  // namespace vantrel
