// Gathers the "figure" lines the benchmarks printed into one Markdown table and one JSON file, with the machine
// they ran on: its processor, its cores and its load average before and after the run.
//
//   bench_table LOG JSON_OUT "LOAD AVERAGE BEFORE"
#include <nlohmann/json.hpp>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

using nlohmann::json;

namespace {

std::string firstLineOf(const std::string& path) {
  std::ifstream file(path);
  std::string line;
  std::getline(file, line);
  return line;
}

std::string processorName() {
  std::ifstream cpuinfo("/proc/cpuinfo");
  std::string line;
  while (std::getline(cpuinfo, line)) {
    if (line.rfind("model name", 0) == 0) return line.substr(line.find(':') + 2);
  }
  return "unknown";
}

// The first three fields of /proc/loadavg: the 1, 5 and 15 minute averages.
std::string loadAverage(const std::string& text) {
  std::istringstream fields(text);
  std::string one, five, fifteen;
  fields >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

std::string utcNow() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M UTC", std::gmtime(&now));
  return text;
}

// Three significant digits, without a trail of zeros for large numbers.
std::string number(double value) {
  char text[32];
  if (std::fabs(value) >= 100) {
    std::snprintf(text, sizeof text, "%.0f", value);
  } else {
    std::snprintf(text, sizeof text, "%.3g", value);
  }
  return text;
}

std::string row(const json& figure) {
  const std::string unit = figure["unit"];
  const json& measured = figure["measured"];
  if (measured.is_null()) return "| " + figure["name"].get<std::string>() + " | no runs | | | | | | |";
  const double median = measured["median"];
  std::string floorText = "—";
  std::string ratio = "—";
  if (figure.contains("floor") && !figure["floor"]["measured"].is_null()) {
    const double floorMedian = figure["floor"]["measured"]["median"];
    floorText = figure["floor"]["name"].get<std::string>() + ": " + number(floorMedian);
    if (floorMedian != 0) ratio = number(median / floorMedian) + "×";
  }
  std::string goal = "—";
  if (figure.contains("goalBelow")) {
    const double below = figure["goalBelow"];
    goal = "< " + number(below) + (median < below ? " ✓" : " ✗");
  }
  return "| " + figure["name"].get<std::string>() + " (" + unit + ") | " + number(median) + " | " +
         number(measured["min"]) + " | " + number(measured["max"]) + " | " + std::to_string(measured["runs"].size()) +
         " | " + floorText + " | " + ratio + " | " + goal + " |";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: bench_table LOG JSON_OUT \"LOAD AVERAGE BEFORE\"\n");
    return 2;
  }
  json report = {{"date", utcNow()},
                 {"machine",
                  {{"processor", processorName()},
                   {"cores", std::thread::hardware_concurrency()},
                   {"loadBefore", loadAverage(argv[3])},
                   {"loadAfter", loadAverage(firstLineOf("/proc/loadavg"))}}},
                 {"figures", json::array()}};
  std::ifstream log(argv[1]);
  std::string line;
  const std::string prefix = "figure ";
  while (std::getline(log, line)) {
    if (line.rfind(prefix, 0) != 0) continue;
    json figure = json::parse(line.substr(prefix.size()), nullptr, false);
    if (figure.is_discarded() || !figure.contains("name") || !figure.contains("unit")) {
      std::fprintf(stderr, "bench_table: a figure line that does not read: %s\n", line.c_str());
      return 1;
    }
    report["figures"].push_back(figure);
  }

  const json& machine = report["machine"];
  std::printf("%s, %s, %u cores, load average %s before and %s after (1, 5, 15 min)\n\n",
              report["date"].get<std::string>().c_str(), machine["processor"].get<std::string>().c_str(),
              machine["cores"].get<unsigned>(), machine["loadBefore"].get<std::string>().c_str(),
              machine["loadAfter"].get<std::string>().c_str());
  std::printf("| Figure | Median | Min | Max | Runs | Floor (median) | × floor | Goal |\n");
  std::printf("|---|---:|---:|---:|---:|---|---:|---|\n");
  for (const json& figure : report["figures"]) std::printf("%s\n", row(figure).c_str());

  std::ofstream out(argv[2]);
  out << report.dump(2) << '\n';
  return out ? 0 : 1;
}
