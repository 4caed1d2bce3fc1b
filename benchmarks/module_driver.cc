// dutch_module_benchmark: the shipped module, loaded by file as a host loads
// it (libdutch.so or dutch.dll, built with the release's own flags), timed
// beside the floor of the same records. One program for both builds: the
// Windows one runs under Wine (scripts/bench.sh runs either).
//
//   dutch_module_benchmark [--module PATH] [--rounds N] [--filter TEXT]
//                          [--count N]
//
// Each measure is timed in rounds; a round times the module's batch, then
// the fair floor's (the kind asked through the real virtual call, floor.h),
// then the floor that sees the host's record type, so that all three see
// the same machine. Printed per measure: the medians of the three per unit
// and the spread (lowest, median, highest) of the module's time over each
// floor's within a round. --count N runs each batch N times, in one round,
// instead of for about 20 ms: for instruction counts under callgrind, where
// two runs of different counts give the cost of one request as their
// difference.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "benchmarks/floor.h"
#include "benchmarks/workloads.h"
#include "host/formula.h"
#include "host/module.h"

namespace dutch::bench {
namespace {

using host::Formula;
using Node = Formula::Node;
using Clock = std::chrono::steady_clock;

// One measure: the records of a formula in place, spoken once so that their
// buffers are given, and the request that is timed.
struct Measure {
  Measure(const char* name, const char* unit) : name(name), unit(unit) {}
  const char* name;
  const char* unit;  // what `units` counts
  double units = 0;  // per request
  std::unique_ptr<Formula> formula = std::make_unique<Formula>();
  std::function<void()> request;
};

Measure Numbers(host::Module& module, const char* name, int count) {
  Measure m(name, "number");
  const NumberSet set = MakeNumbers(1, 9, count);
  auto lines = std::make_shared<std::vector<Node>>();
  for (const std::u16string& digits : set.digits) {
    lines->push_back(m.formula->Text(digits));
  }
  for (Node line : *lines) {
    m.formula->Speak(line, module.PrepareSound, module.Sound);
  }
  m.units = count;
  m.request = [&module, lines] {
    for (Node line : *lines) {
      module.PrepareSound(line);
      module.Sound(line);
    }
  };
  return m;
}

Measure DigitRun(host::Module& module, const char* name, std::size_t digits) {
  Measure m(name, "digit");
  Node line = m.formula->Text(CycledDigits(digits));
  m.formula->Speak(line, module.PrepareSound, module.Sound);
  m.units = static_cast<double>(digits);
  m.request = [&module, line] {
    module.PrepareSound(line);
    module.Sound(line);
  };
  return m;
}

Measure Overview(host::Module& module, const char* name) {
  Measure m(name, "request");
  Node root = AddOverview(*m.formula);
  module.OrderFormula(root);
  m.formula->Speak(root, module.PrepareSound, module.Sound);
  m.units = 1;
  m.request = [&module, root] {
    module.OrderFormula(root);
    module.PrepareSound(root);
    module.Sound(root);
  };
  return m;
}

double SecondsOf(const std::function<void()>& work, int repeat) {
  const Clock::time_point start = Clock::now();
  for (int i = 0; i < repeat; ++i) work();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Repeats of a request that make a batch of about `seconds`.
int RepeatFor(const std::function<void()>& request, double seconds) {
  int repeat = 1;
  while (SecondsOf(request, repeat) < seconds / 4 && repeat < (1 << 24)) {
    repeat *= 2;
  }
  const double once = SecondsOf(request, repeat) / repeat;
  return std::max(1, static_cast<int>(seconds / once));
}

struct Spread {
  double low, median, high;
};

Spread SpreadOf(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return {values.front(), values[values.size() / 2], values.back()};
}

void Run(const Measure& m, int rounds, int count) {
  Floor floor;
  floor.Add(*m.formula);
  const std::function<void()> fair = [&floor] { floor.Run(); };
  const std::function<void()> seen = [&floor] { floor.RunSeeingRecords(); };
  const int repeat = count > 0 ? count : RepeatFor(m.request, 0.02);
  std::vector<double> module_ns, fair_ns, seen_ns, over_fair, over_seen;
  const double per_unit = 1e9 / (repeat * m.units);
  for (int round = 0; round < rounds; ++round) {
    const double module = SecondsOf(m.request, repeat);
    const double fair_seconds = SecondsOf(fair, repeat);
    const double seen_seconds = SecondsOf(seen, repeat);
    module_ns.push_back(module * per_unit);
    fair_ns.push_back(fair_seconds * per_unit);
    seen_ns.push_back(seen_seconds * per_unit);
    over_fair.push_back(module / fair_seconds);
    over_seen.push_back(module / seen_seconds);
  }
  const Spread f = SpreadOf(over_fair);
  const Spread s = SpreadOf(over_seen);
  std::printf(
      "%-20s %-8s %10.2f %10.2f %6.2f %6.2f %6.2f %10.2f %6.2f %6.2f %6.2f\n",
      m.name, m.unit, SpreadOf(module_ns).median, SpreadOf(fair_ns).median,
      f.low, f.median, f.high, SpreadOf(seen_ns).median, s.low, s.median,
      s.high);
  std::fflush(stdout);
}

int Main(int argc, char** argv) {
  std::string path = host::Module::DefaultPath();
  int rounds = 11;
  std::string filter;
  int count = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--module" && i + 1 < argc) {
      path = argv[++i];
    } else if (arg == "--rounds" && i + 1 < argc) {
      rounds = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--filter" && i + 1 < argc) {
      filter = argv[++i];
    } else if (arg == "--count" && i + 1 < argc) {
      count = std::max(1, std::atoi(argv[++i]));
    } else {
      std::fprintf(stderr,
                   "usage: dutch_module_benchmark [--module PATH] "
                   "[--rounds N] [--filter TEXT] [--count N]\n");
      return 2;
    }
  }
  if (count > 0) rounds = 1;
  std::string error;
  std::unique_ptr<host::Module> module = host::Module::Load(path, &error);
  if (module == nullptr) {
    std::fprintf(stderr, "dutch_module_benchmark: %s\n", error.c_str());
    return 1;
  }
  std::printf("module %s, %d rounds\n", path.c_str(), rounds);
  std::printf("%-20s %-8s %10s %10s %20s %10s %20s\n", "measure", "unit",
              "module_ns", "floor_ns", "over_floor lo/med/hi", "seen_ns",
              "over_seen lo/med/hi");
  // Each measure is made only when it runs, so that the records of one do
  // not crowd the caches of the next. The numbers come in two sizes: 100
  // lines (about 160 KB of records) stay in a core's L2 cache, 1,000 (about
  // 1.6 MB) do not, so that row measures the memory as much as the module.
  host::Module& m = *module;
  const struct {
    const char* name;
    std::function<Measure(const char*)> make;
  } measures[] = {
      {"numbers_in_cache", [&](const char* n) { return Numbers(m, n, 100); }},
      {"numbers_from_memory",
       [&](const char* n) { return Numbers(m, n, 1000); }},
      {"digit_run_1e3", [&](const char* n) { return DigitRun(m, n, 1000); }},
      {"digit_run_1e6", [&](const char* n) { return DigitRun(m, n, 1000000); }},
      {"overview", [&](const char* n) { return Overview(m, n); }},
  };
  for (const auto& measure : measures) {
    if (!filter.empty() &&
        std::strstr(measure.name, filter.c_str()) == nullptr) {
      continue;
    }
    Run(measure.make(measure.name), rounds, count);
  }
  return 0;
}

}  // namespace
}  // namespace dutch::bench

int main(int argc, char** argv) { return dutch::bench::Main(argc, argv); }
