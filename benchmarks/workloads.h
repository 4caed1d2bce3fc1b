// The inputs every benchmark of the module shares, the same on every run
// and platform.
#ifndef BENCHMARKS_WORKLOADS_H_
#define BENCHMARKS_WORKLOADS_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/formula.h"

namespace dutch::bench {

// `count` numbers whose lengths are spread evenly over `min_digits` to
// `max_digits`, with a first digit that is not 0 (except the number 0
// itself), as digits and as values. A set is a prefix of every larger set
// of the same lengths.
struct NumberSet {
  std::vector<std::u16string> digits;
  std::vector<std::int64_t> values;
};
NumberSet MakeNumbers(int min_digits, int max_digits, int count);

// `count` digits cycling through every digit, with zero triads among them
// (so that both forms of the scale word occur) and a last digit that is not
// "0".
std::u16string CycledDigits(std::size_t count);

// The overview formula 2 3/4 + x^2 in `formula`; returns its line.
host::Formula::Node AddOverview(host::Formula& formula);

}  // namespace dutch::bench

#endif  // BENCHMARKS_WORKLOADS_H_
