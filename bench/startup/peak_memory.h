#pragma once

#include <sys/resource.h>

#include <cstdio>

// Prints the line the start-up bench waits for: the process's peak resident memory so far.
inline void announceFirstFrame() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("first-frame peak_rss_kb=%ld\n", usage.ru_maxrss);
  std::fflush(stdout);
}
