#pragma once

// One measured figure, printed as a "figure {...}" line that scripts/bench gathers into its table. Each figure keeps
// every run, so the table can give the median, the least and the most; the floor, where there is one, is the same
// measure of a bare Qt program or of the library alone, taken in the same run, so that the ratio says what our own
// code adds on this machine and under this load.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace bench {

struct Floor {
  std::string name;
  std::vector<double> runs = {};
};

struct Figure {
  std::string name;
  std::string unit;
  std::vector<double> runs = {};
  std::optional<Floor> floor = {};
  // The figure must stay below this, in its own unit; none where no goal was set.
  std::optional<double> goalBelow = {};
};

inline nlohmann::json summary(std::vector<double> runs) {
  std::sort(runs.begin(), runs.end());
  if (runs.empty()) return nullptr;
  return {{"median", runs[runs.size() / 2]}, {"min", runs.front()}, {"max", runs.back()}, {"runs", runs}};
}

inline void report(const Figure& figure) {
  nlohmann::json line = {{"name", figure.name}, {"unit", figure.unit}, {"measured", summary(figure.runs)}};
  if (figure.floor) line["floor"] = {{"name", figure.floor->name}, {"measured", summary(figure.floor->runs)}};
  if (figure.goalBelow) line["goalBelow"] = *figure.goalBelow;
  std::printf("figure %s\n", line.dump().c_str());
  std::fflush(stdout);
}

}  // namespace bench
