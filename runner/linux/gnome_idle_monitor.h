#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <memory>

namespace vantrel {

// Whether the user was active, as GNOME's compositor tells it on the session bus (org.gnome.Mutter.IdleMonitor):
// how long since the last keyboard or pointer input. That is all it says; which key or where the pointer went is
// neither told nor asked.
//
// Asked once a second by the caller; each question is answered on the bus while the UI thread goes on, so an answer
// counts at the next question.
class GnomeIdleMonitor : public QObject {
  Q_OBJECT

 public:
  // Null, with `whyNot` in words fit for a log, when no GNOME compositor answers on `bus`.
  static std::unique_ptr<GnomeIdleMonitor> open(const QDBusConnection& bus, QString* whyNot);

  // Whether input came within the second before the last answer; then asks again.
  bool takeWasActive();
  // Whether a question is still out, its answer not yet in.
  bool isAsking() const { return m_asking; }

 private:
  explicit GnomeIdleMonitor(const QDBusConnection& bus) : m_bus(bus) {}
  void ask();

  QDBusConnection m_bus;
  bool m_wasActive = false;
  bool m_asking = false;
};

}  // namespace vantrel
