#pragma once

// A console reporter that also keeps each benchmark's wall-clock time per iteration, for the
// ratios (ours / peer) a benchmark program prints after its runs.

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
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.error_occurred) continue;
      // Without a namespace: "plv::BM_X" is "BM_X".
      const std::string name = r.run_name.function_name.substr(r.run_name.function_name.rfind(':') + 1);
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") {
        times[name] = r.GetAdjustedRealTime();
        medians.insert(name);
      } else if (r.run_type == Run::RT_Iteration && medians.count(name) == 0) {
        times[name] = r.GetAdjustedRealTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::set<std::string> medians;
};

}  // namespace plv
