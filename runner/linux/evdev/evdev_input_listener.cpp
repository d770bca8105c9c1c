#include "evdev/evdev_input_listener.h"

#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace vantrel {

namespace {

const QString kDeviceFolder = QStringLiteral("/dev/input");
// Far more nodes than a desk has; each open one holds a descriptor of the program's.
constexpr std::size_t kMaxDevices = 128;

std::vector<std::unique_ptr<EvdevDevice>> openDevices(const QString& folder) {
  std::vector<std::unique_ptr<EvdevDevice>> devices;
  const int folderFd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderFd < 0) return devices;
  DIR* listing = fdopendir(folderFd);
  if (!listing) {
    ::close(folderFd);
    return devices;
  }
  while (devices.size() < kMaxDevices) {
    const dirent* entry = readdir(listing);
    if (!entry) break;
    if (std::strncmp(entry->d_name, "event", 5) != 0) continue;
    if (auto device = EvdevDevice::open(folderFd, entry->d_name)) devices.push_back(std::move(device));
  }
  closedir(listing);
  return devices;
}

}  // namespace

std::unique_ptr<EvdevInputListener> EvdevInputListener::open(InputCounter& counter, QString* whyNot) {
  return openFolder(counter, kDeviceFolder, whyNot);
}

std::unique_ptr<EvdevInputListener> EvdevInputListener::openFolder(InputCounter& counter, const QString& folder,
                                                                   QString* whyNot) {
  // Only asked here: each start opens the devices afresh, with nothing queued from before it.
  if (openDevices(folder).empty()) {
    if (whyNot) *whyNot = QStringLiteral("no input device is readable by this user");
    return nullptr;
  }
  return std::unique_ptr<EvdevInputListener>(new EvdevInputListener(counter, folder));
}

EvdevInputListener::EvdevInputListener(InputCounter& counter, QString folder)
    : m_counter(counter), m_folder(std::move(folder)) {}

EvdevInputListener::~EvdevInputListener() {
  stop();
}

void EvdevInputListener::start() {
  stop();
  for (std::unique_ptr<EvdevDevice>& device : openDevices(m_folder)) {
    auto notifier = std::make_unique<QSocketNotifier>(device->fd(), QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated, [this, watched = device.get()] { read(watched); });
    m_watched.push_back({std::move(device), std::move(notifier)});
  }
}

void EvdevInputListener::stop() {
  m_watched.clear();
}

void EvdevInputListener::read(EvdevDevice* device) {
  if (device->feed(m_counter)) return;
  const auto gone = std::find_if(m_watched.begin(), m_watched.end(),
                                 [device](const Watched& watched) { return watched.device.get() == device; });
  // Its notifier is the one telling us now: it goes once it has told.
  gone->notifier->setEnabled(false);
  gone->notifier.release()->deleteLater();
  m_watched.erase(gone);
}

}  // namespace vantrel
