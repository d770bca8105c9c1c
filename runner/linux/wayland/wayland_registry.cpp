#include "wayland/wayland_registry.h"

#include "wayland/wayland_wait.h"

#include <wayland-client.h>

#include <algorithm>

namespace vantrel {

namespace {

// A compositor answers in microseconds; one that takes this long is not going to.
constexpr std::chrono::milliseconds kAnswerWithin{2000};

}  // namespace

std::unique_ptr<WaylandRegistry> WaylandRegistry::read(wl_display* display, QString* whyNot) {
  static const wl_registry_listener listener{
      .global = [](void* data, wl_registry*, uint32_t name, const char* interface,
                   uint32_t version) { static_cast<WaylandRegistry*>(data)->add(name, interface, version); },
      .global_remove = [](void* data, wl_registry*,
                          uint32_t name) { static_cast<WaylandRegistry*>(data)->remove(name); },
  };
  wl_registry* registry = wl_display_get_registry(display);
  if (!registry) {
    *whyNot = QStringLiteral("the compositor's globals can't be asked for");
    return nullptr;
  }
  std::unique_ptr<WaylandRegistry> globals(new WaylandRegistry(registry));
  wl_registry_add_listener(registry, &listener, globals.get());
  if (!roundtripWithin(display, kAnswerWithin)) {
    *whyNot = QStringLiteral("the compositor did not say what it offers");
    return nullptr;
  }
  return globals;
}

WaylandRegistry::~WaylandRegistry() {
  wl_registry_destroy(m_registry);
}

void* WaylandRegistry::bind(const wl_interface& interface, uint32_t supported) const {
  const auto found = std::find_if(m_globals.cbegin(), m_globals.cend(),
                                  [&](const Global& global) { return global.interface == interface.name; });
  return found == m_globals.cend() ? nullptr : bind(*found, interface, supported);
}

void* WaylandRegistry::bind(const Global& global, const wl_interface& interface, uint32_t supported) const {
  return wl_registry_bind(m_registry, global.name, &interface, std::min(global.version, supported));
}

void WaylandRegistry::add(uint32_t name, const char* interface, uint32_t version) {
  // Version 0 does not exist; binding it would be a protocol error that ends the connection.
  if (m_globals.size() >= maxGlobals || version == 0) return;
  m_globals.append({name, QByteArray(interface), version});
}

void WaylandRegistry::remove(uint32_t name) {
  m_globals.removeIf([name](const Global& global) { return global.name == name; });
}

WaylandRegistry::Connection WaylandRegistry::connect(const QString& name, QString* whyNot) {
  const QByteArray socket = name.toUtf8();
  wl_display* display = wl_display_connect(socket.isEmpty() ? nullptr : socket.constData());
  if (!display) {
    *whyNot = QStringLiteral("no Wayland compositor answers at %1")
                  .arg(name.isEmpty() ? QStringLiteral("$WAYLAND_DISPLAY") : name);
    return {};
  }
  std::unique_ptr<WaylandRegistry> registry = read(display, whyNot);
  if (!registry) {
    wl_display_disconnect(display);
    return {};
  }
  return {display, std::move(registry)};
}

}  // namespace vantrel
