// The cost of counting one raw input event: the counter runs for every key, button and pointer step of the whole
// desktop. Goal: under 100 ns per event, taken from fifteen repetitions of a busy second's mix.
#include "figure.h"
#include "input_counter.h"

#include <X11/extensions/XI2.h>

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <vector>

using vantrel::InputCounter;

namespace {

struct RawEvent {
  int type;
  int detail;
  unsigned long time;
};

constexpr int64_t kBusySecond = 1024;

// What a busy second looks like: mostly pointer steps a few ms apart, some keys, clicks and wheel notches.
std::array<RawEvent, kBusySecond> busyInput() {
  std::array<RawEvent, kBusySecond> events{};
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
  state.SetItemsProcessed(state.iterations() * kBusySecond);
}
BENCHMARK(countBusyInput)->Repetitions(15);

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

// Keeps the time per event of each repetition of the busy mix, and prints the usual console report too.
class BusyInputRuns : public benchmark::ConsoleReporter {
 public:
  // Without colours: their escapes would run into the figure's line.
  BusyInputRuns() : ConsoleReporter(OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration && run.run_name.function_name == "countBusyInput") {
        nsPerEvent.push_back(run.real_accumulated_time * 1e9 / double(run.iterations * kBusySecond));
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  std::vector<double> nsPerEvent;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  BusyInputRuns busyInput;
  benchmark::RunSpecifiedBenchmarks(&busyInput);
  benchmark::Shutdown();
  bench::report({"input counting, per event", "ns", busyInput.nsPerEvent, std::nullopt, 100});
  return 0;
}
