// Cost of the number readers per digit, for numbers of 10 to 10^6 digits.
// The time per digit should stay flat as the numbers grow.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "benchmarks/workloads.h"
#include "speech/fragment_list.h"
#include "speech/numbers/cardinal.h"
#include "speech/numbers/decimal.h"
#include "speech/numbers/ordinal.h"

namespace dutch::speech {
namespace {

std::u16string Digits(std::size_t count) { return bench::CycledDigits(count); }

void ReportPerDigit(benchmark::State& state, std::size_t digits) {
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * digits));
  state.counters["per_digit"] =
      benchmark::Counter(static_cast<double>(digits),
                         benchmark::Counter::kIsIterationInvariantRate |
                             benchmark::Counter::kInvert);
}

void BM_ReadCardinal(benchmark::State& state) {
  const std::u16string digits = Digits(state.range(0));
  for (auto _ : state) {
    Fragments().Clear();
    ReadCardinal(digits);
    benchmark::DoNotOptimize(Fragments().Joined().data());
  }
  Fragments().Clear();
  ReportPerDigit(state, digits.size());
}

void BM_ReadDecimal(benchmark::State& state) {
  // The comma in the middle: half whole part, half fraction digits.
  std::u16string text = Digits(state.range(0));
  text[text.size() / 2] = u',';
  for (auto _ : state) {
    std::u16string spoken = ReadDecimal(text);
    benchmark::DoNotOptimize(spoken.data());
  }
  ReportPerDigit(state, text.size());
}

void BM_ReadDigitGroups(benchmark::State& state) {
  // Groups of one to five digits.
  std::u16string text = Digits(state.range(0));
  for (std::size_t i = 1, gap = 2; i + 1 < text.size(); i += gap) {
    text[i] = u',';
    gap = gap % 5 + 2;
  }
  for (auto _ : state) {
    std::u16string spoken = ReadDigitGroups(text);
    benchmark::DoNotOptimize(spoken.data());
  }
  ReportPerDigit(state, text.size());
}

void BM_ReadOrdinal(benchmark::State& state) {
  const std::u16string digits = Digits(state.range(0));
  for (auto _ : state) {
    Fragments().Clear();
    ReadOrdinal(digits);
    benchmark::DoNotOptimize(Fragments().Joined().data());
  }
  Fragments().Clear();
  ReportPerDigit(state, digits.size());
}

void Sizes(benchmark::internal::Benchmark* benchmark) {
  benchmark->Arg(10)->Arg(1000)->Arg(100000)->Arg(1000000);
}

BENCHMARK(BM_ReadCardinal)->Apply(Sizes);
BENCHMARK(BM_ReadDecimal)->Apply(Sizes);
BENCHMARK(BM_ReadDigitGroups)->Apply(Sizes);
BENCHMARK(BM_ReadOrdinal)->Apply(Sizes);

}  // namespace
}  // namespace dutch::speech
