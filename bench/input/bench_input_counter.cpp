// The cost of counting one raw input event: the counter runs for every key, button and pointer step of the whole
// desktop. Target: under 100 ns per event.
#include "input_counter.h"

#include <X11/extensions/XI2.h>

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>

using vantrel::InputCounter;

namespace {

struct RawEvent {
  int type;
  int detail;
  unsigned long time;
};

// What a busy second looks like: mostly pointer steps a few ms apart, some keys, clicks and wheel notches.
std::array<RawEvent, 1024> busyInput() {
  std::array<RawEvent, 1024> events{};
  unsigned long time = 0xFFFFF000ul;  // across the clock's wrap-around
  for (size_t i = 0; i < events.size(); ++i) {
    time += 3;
    switch (i % 8) {
      case 0:
        events[i] = {XI_RawKeyPress, 38, time};
        break;
      case 1:
        events[i] = {XI_RawButtonPress, int(i % 16 == 1 ? 1 : 5), time};
        break;
      default:
        events[i] = {XI_RawMotion, 0, time & 0xFFFFFFFFul};
        break;
    }
  }
  return events;
}

void countBusyInput(benchmark::State& state) {
  const auto events = busyInput();
  InputCounter counter;
  for (auto _ : state) {
    for (const RawEvent& event : events) counter.onRawEvent(event.type, event.detail, event.time);
    benchmark::DoNotOptimize(counter);
  }
  benchmark::DoNotOptimize(counter.takeCounts());
  state.SetItemsProcessed(state.iterations() * int64_t(events.size()));
}
BENCHMARK(countBusyInput);

void countMotion(benchmark::State& state) {
  InputCounter counter;
  unsigned long time = 0;
  for (auto _ : state) {
    counter.onRawEvent(XI_RawMotion, 0, time += 2);
    benchmark::DoNotOptimize(counter);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(countMotion);

void countKeyDowns(benchmark::State& state) {
  InputCounter counter;
  for (auto _ : state) {
    counter.countKeyDown();
    benchmark::DoNotOptimize(counter);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(countKeyDowns);

}  // namespace

BENCHMARK_MAIN();
