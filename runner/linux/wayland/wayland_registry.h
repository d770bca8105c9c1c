#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <memory>

struct wl_display;
struct wl_interface;
struct wl_registry;

namespace vantrel {

// The globals a compositor offers on one connection, as read in one roundtrip and kept up to date by the
// connection's later events (an output plugged in or out). Whoever dispatches the connection's events updates it.
class WaylandRegistry {
 public:
  struct Global {
    uint32_t name;
    QByteArray interface;
    uint32_t version;
  };

  // A desktop offers a few dozen; a compositor announcing more is not describing real ones, and the rest are left
  // out.
  static constexpr int maxGlobals = 256;

  // Null, with `whyNot` in words fit for a log, when the compositor does not answer in time.
  static std::unique_ptr<WaylandRegistry> read(wl_display* display, QString* whyNot);
  // A connection of its own to the compositor at `name` (a socket in $XDG_RUNTIME_DIR, or empty for
  // $WAYLAND_DISPLAY) and its globals, the caller's to disconnect; a null display, with `whyNot` in words fit for a
  // log, when no compositor answers there in time.
  struct Connection {
    wl_display* display = nullptr;
    std::unique_ptr<WaylandRegistry> registry;
  };
  static Connection connect(const QString& name, QString* whyNot);
  ~WaylandRegistry();
  WaylandRegistry(const WaylandRegistry&) = delete;
  WaylandRegistry& operator=(const WaylandRegistry&) = delete;

  // In the order the compositor announced them.
  const QList<Global>& globals() const { return m_globals; }
  // The first global of `interface`, bound at the lower of its version and `supported`, the highest version whose
  // events the caller handles. Null when none is offered.
  void* bind(const wl_interface& interface, uint32_t supported) const;
  void* bind(const Global& global, const wl_interface& interface, uint32_t supported) const;

 private:
  explicit WaylandRegistry(wl_registry* registry) : m_registry(registry) {}
  void add(uint32_t name, const char* interface, uint32_t version);
  void remove(uint32_t name);

  wl_registry* m_registry;
  QList<Global> m_globals;
};

}  // namespace vantrel
