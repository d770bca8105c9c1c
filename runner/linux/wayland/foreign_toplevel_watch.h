#pragma once

#include <QString>

#include <memory>
#include <optional>
#include <vector>

struct zwlr_foreign_toplevel_handle_v1;
struct zwlr_foreign_toplevel_manager_v1;

namespace vantrel {

class WaylandConnection;

// The compositor's toplevel windows, as wlroots compositors list them to a taskbar
// (zwlr_foreign_toplevel_manager_v1): each one's application id, and which of them has the focus. Their titles,
// which may show what the user works on, are not read.
// Everything the compositor sends is bounded: at most maxToplevels are followed, texts at most maxTextBytes.
//
// Its events come through the connection's event loop; it must not outlive the connection.
class ForeignToplevelWatch {
 public:
  // A desktop has dozens of windows; beyond this, new ones are not followed.
  static constexpr int maxToplevels = 512;
  // UTF-8 bytes. An application id is a short reverse-DNS name; a longer one counts as none.
  static constexpr int maxTextBytes = 512;

  // Null, with `whyNot` in words fit for a log, when the compositor does not list its toplevels.
  static std::unique_ptr<ForeignToplevelWatch> open(WaylandConnection& connection, QString* whyNot);
  ~ForeignToplevelWatch();
  ForeignToplevelWatch(const ForeignToplevelWatch&) = delete;
  ForeignToplevelWatch& operator=(const ForeignToplevelWatch&) = delete;

  // The application id of the toplevel with the focus; nothing when none has it, it has no id, or the compositor
  // has gone.
  std::optional<QString> activeAppId() const;

 private:
  struct Toplevel;

  ForeignToplevelWatch(const WaylandConnection& connection, zwlr_foreign_toplevel_manager_v1* manager);
  void follow(zwlr_foreign_toplevel_handle_v1* handle);
  void commit(Toplevel& toplevel);
  void forget(Toplevel& toplevel);
  void finished();
  const Toplevel* active() const;

  const WaylandConnection& m_connection;
  // Null once the compositor has stopped listing toplevels.
  zwlr_foreign_toplevel_manager_v1* m_manager;
  std::vector<std::unique_ptr<Toplevel>> m_toplevels;
  // The toplevel that last said it has the focus and has not lost it since; one of m_toplevels, or null.
  const Toplevel* m_active = nullptr;
};

}  // namespace vantrel
