#pragma once

#include "process_usage.h"

#include <cstdio>

// Prints the line the start-up bench waits for: the process's peak resident memory so far.
inline void announceFirstFrame() {
  std::printf("first-frame peak_rss_kb=%ld\n", bench::peakRssKbOfThisProcess());
  std::fflush(stdout);
}
