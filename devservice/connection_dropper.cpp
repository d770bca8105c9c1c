#include "connection_dropper.h"

#include <netdb.h>
#include <sys/resource.h>
#include <sys/socket.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace vantrel::devservice {
namespace {

bool endpointIs(const sockaddr_storage& address, socklen_t length, const std::string& host, int port) {
  char hostText[NI_MAXHOST];
  char portText[NI_MAXSERV];
  if (getnameinfo(reinterpret_cast<const sockaddr*>(&address), length, hostText, sizeof hostText, portText,
                  sizeof portText, NI_NUMERICHOST | NI_NUMERICSERV) != 0) {
    return false;
  }
  return host == hostText && std::to_string(port) == portText;
}

bool isConnectionOf(int fd, const httplib::Request& request) {
  sockaddr_storage local{};
  sockaddr_storage remote{};
  socklen_t localLength = sizeof local;
  socklen_t remoteLength = sizeof remote;
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localLength) != 0 ||
      getpeername(fd, reinterpret_cast<sockaddr*>(&remote), &remoteLength) != 0) {
    return false;
  }
  return endpointIs(local, localLength, request.local_addr, request.local_port) &&
         endpointIs(remote, remoteLength, request.remote_addr, request.remote_port);
}

std::vector<int> openDescriptors() {
  std::vector<int> fds;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
    try {
      fds.push_back(std::stoi(entry.path().filename().string()));
    } catch (const std::exception&) {
    }
  }
  if (!fds.empty()) return fds;
  // Without /proc, try every descriptor number the process may have.
  rlimit limit{};
  const rlim_t last = getrlimit(RLIMIT_NOFILE, &limit) == 0 ? std::min<rlim_t>(limit.rlim_cur, 65536) : 1024;
  for (rlim_t fd = 0; fd < last; ++fd) fds.push_back(int(fd));
  return fds;
}

}  // namespace

bool ConnectionDropper::drop(const httplib::Request& request) {
  for (const int fd : openDescriptors()) {
    if (isConnectionOf(fd, request)) return ::shutdown(fd, SHUT_RDWR) == 0;
  }
  return false;
}

}  // namespace vantrel::devservice
