#pragma once

// A console reporter that also keeps each benchmark's wall-clock time per iteration, and its CPU
// time (the counter "cpu_ms" where a benchmark sets one, for work done in a child process; else
// the process's own), for the ratios (ours / peer) a benchmark program prints after its runs.

#include <benchmark/benchmark.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace plv {

struct Collector : benchmark::ConsoleReporter {
  // Wall-clock time per iteration in the benchmark's unit: the median when repetitions ran, else
  // the single run.
  std::map<std::string, double> times;
  std::map<std::string, double> cpu_times;  // in the benchmark's unit
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.error_occurred) continue;
      // Without a namespace: "plv::BM_X" is "BM_X".
      const std::string name = r.run_name.function_name.substr(r.run_name.function_name.rfind(':') + 1);
      const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
      if (median || (r.run_type == Run::RT_Iteration && medians.count(name) == 0)) {
        times[name] = r.GetAdjustedRealTime();
        const auto cpu = r.counters.find("cpu_ms");
        cpu_times[name] = cpu != r.counters.end() ? cpu->second.value * UnitsPerMillisecond(r.time_unit)
                                                  : r.GetAdjustedCPUTime();
      }
      if (median) medians.insert(name);
    }
    ConsoleReporter::ReportRuns(runs);
  }
  static double UnitsPerMillisecond(benchmark::TimeUnit unit) {
    switch (unit) {
      case benchmark::kNanosecond: return 1e6;
      case benchmark::kMicrosecond: return 1e3;
      case benchmark::kMillisecond: return 1;
      default: return 1e-3;
    }
  }
  std::set<std::string> medians;
};

}  // namespace plv
