#pragma once

#include "evdev/evdev_device.h"
#include "input_counter.h"

#include <QSocketNotifier>
#include <QString>

#include <memory>
#include <vector>

namespace vantrel {

// Feeds an InputCounter from the input device nodes this user may read (a member of the `input` group may read
// them all), where the desktop shows no client the input of others: every keyboard, mouse and touchpad of the
// machine, whoever has the focus. Only counts reach the counter, as on X11.
//
// The devices are watched on the thread that starts it (the UI thread).
class EvdevInputListener {
 public:
  // Null, with `whyNot` in words for the user, when this user may read no input device.
  static std::unique_ptr<EvdevInputListener> open(InputCounter& counter, QString* whyNot);
  // The same over the nodes of another folder than the system's.
  static std::unique_ptr<EvdevInputListener> openFolder(InputCounter& counter, const QString& folder, QString* whyNot);
  ~EvdevInputListener();
  EvdevInputListener(const EvdevInputListener&) = delete;
  EvdevInputListener& operator=(const EvdevInputListener&) = delete;

  // Opens the devices the folder has now, a device plugged in since the last start among them, and counts what
  // they report from here on.
  void start();
  // Closes every device; what was read is counted.
  void stop();

 private:
  struct Watched {
    std::unique_ptr<EvdevDevice> device;
    // After the device: it stops watching before the device is closed.
    std::unique_ptr<QSocketNotifier> notifier;
  };

  EvdevInputListener(InputCounter& counter, QString folder);
  void read(EvdevDevice* device);

  InputCounter& m_counter;
  const QString m_folder;
  std::vector<Watched> m_watched;
};

}  // namespace vantrel
