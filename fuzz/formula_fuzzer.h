// What the formula fuzzer offers beside libFuzzer's entry point, for the
// corpus replay (fuzz/corpus_replay.cc).
#ifndef FUZZ_FORMULA_FUZZER_H_
#define FUZZ_FORMULA_FUZZER_H_

#include <cstddef>
#include <cstdint>

namespace dutch::fuzz {

// Decodes one input into a formula, numbers and speaks it as the host does
// and aborts, naming the fault, on the first check that fails.
int FuzzOne(const uint8_t* data, std::size_t size);

// The digit runs whose reading the checks compared with the model so far,
// and those of them longer than 256 characters.
struct DigitRunCount {
  long runs = 0;
  long long_runs = 0;
};
DigitRunCount& DigitRunsChecked();

}  // namespace dutch::fuzz

#endif  // FUZZ_FORMULA_FUZZER_H_
