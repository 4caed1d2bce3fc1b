// Speed and memory of the module against references that bound it:
//
//   - number reading against ICU's Dutch spell-out (RuleBasedNumberFormat,
//     linked into this program only), on one fixed pseudo-random set of
//     numbers: the module should be at least 10 times faster per number;
//   - the two speech passes over a digit run of 10^6 digits against one
//     plain copy of the text they produce: at most 10 times the copy;
//   - numbering and both speech passes per element, for formulas of mixed
//     kinds from 10 to 10^5 elements: the time per element should stay flat
//     (at 10^5 within 1.5 times that at 10^2, the one row of
//     BM_FormulaLinearity);
//   - the peak heap of speaking the 10^6-digit run, counted by the global
//     operator new of this program: at most 3 times the text's size.
//
// The module is driven in-process through its exports, on formulas of the
// test host. Each comparison is one row whose counters carry both sides
// and their ratio.
#include <benchmark/benchmark.h>
#include <unicode/locid.h>
#include <unicode/rbnf.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "benchmarks/floor.h"
#include "benchmarks/workloads.h"
#include "exports/exports.h"
#include "host/formula.h"
#include "model/host_records.h"
#include "speech/fragment_list.h"
#include "speech/numbers/decimal.h"
#include "tests/support/heap_count.h"

namespace dutch {
namespace {

// Every operator new of this program is counted (tests/support/heap_count.h);
// counting is off everywhere but around the calls measured.
using support::heap_count;

using host::Formula;
using Node = Formula::Node;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration duration) {
  return std::chrono::duration<double>(duration).count();
}

// --- Numbers against ICU -------------------------------------------------

constexpr int kNumberCount = 100000;

using bench::NumberSet;

const NumberSet& Numbers(int max_digits) {
  static const NumberSet short_numbers = bench::MakeNumbers(1, 9, kNumberCount);
  static const NumberSet long_numbers =
      bench::MakeNumbers(16, 18, kNumberCount);
  return max_digits <= 9 ? short_numbers : long_numbers;
}

icu::RuleBasedNumberFormat& DutchSpellOut() {
  static icu::RuleBasedNumberFormat* format = [] {
    UErrorCode status = U_ZERO_ERROR;
    auto* made = new icu::RuleBasedNumberFormat(icu::URBNF_SPELLOUT,
                                                icu::Locale("nl"), status);
    if (U_FAILURE(status)) {
      std::fprintf(stderr, "ICU Dutch spell-out: %s\n", u_errorName(status));
      std::abort();
    }
    // A format that fell back to digits or to another language would make
    // the comparison meaningless: 21 is "eenentwintig" (with soft hyphens).
    icu::UnicodeString check;
    made->format(static_cast<std::int64_t>(21), check);
    if (check.length() < 12 || check.charAt(0) != u'e') {
      std::fprintf(stderr, "ICU has no Dutch spell-out rules\n");
      std::abort();
    }
    return made;
  }();
  return *format;
}

// The module's text of every number of the set, as the digit-run step
// makes it for a run before anything but a digit fraction: the number read
// into the FragmentList, its joined text there (where the step stores it
// from), and the list cleared for the next number. Nothing is copied out.
void ReadAll(const NumberSet& set) {
  speech::FragmentList& fragments = speech::Fragments();
  for (const std::u16string& digits : set.digits) {
    speech::AppendDecimal(digits);
    benchmark::DoNotOptimize(fragments.Joined().data());
    fragments.Clear();
  }
}

// The same, with each text also copied out into its own UTF-16 string, as
// ReadDecimal returns it: the module's side on the terms of ICU's.
void ReadAllCopied(const NumberSet& set) {
  for (const std::u16string& digits : set.digits) {
    std::u16string text = speech::ReadDecimal(digits);
    benchmark::DoNotOptimize(text.data());
  }
}

// ICU's Dutch words for every number of the set, each into its own UTF-16
// string.
void SpellAll(const NumberSet& set) {
  icu::RuleBasedNumberFormat& format = DutchSpellOut();
  for (std::int64_t value : set.values) {
    icu::UnicodeString text;
    format.format(value, text);
    benchmark::DoNotOptimize(text.getBuffer());
  }
}

void PerNumber(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations() * kNumberCount);
  state.counters["per_number"] = benchmark::Counter(
      kNumberCount, benchmark::Counter::kIsRate | benchmark::Counter::kInvert |
                        benchmark::Counter::kIsIterationInvariant);
}

// Heap blocks per number that one untimed pass of `read` over `set` takes.
double AllocationsPerNumber(void (*read)(const NumberSet&),
                            const NumberSet& set) {
  heap_count.Start();
  read(set);
  heap_count.Stop();
  return static_cast<double>(heap_count.blocks) / kNumberCount;
}

// Arg: the longest numbers of the set, 9 (1 to 9 digits) or 18 (16 to 18).
// The iteration time is ReadAll's; the counters also carry the heap blocks
// per number of ReadAll and of ReadAllCopied.
void BM_ModuleReadsNumbers(benchmark::State& state) {
  const NumberSet& set = Numbers(static_cast<int>(state.range(0)));
  for (auto _ : state) ReadAll(set);
  PerNumber(state);
  state.counters["allocs_per_number"] = AllocationsPerNumber(ReadAll, set);
  state.counters["copied_allocs_per_number"] =
      AllocationsPerNumber(ReadAllCopied, set);
}

void BM_IcuSpellsNumbers(benchmark::State& state) {
  const NumberSet& set = Numbers(static_cast<int>(state.range(0)));
  for (auto _ : state) SpellAll(set);
  PerNumber(state);
}

// Both sides in turn on the same set; the iteration time is the module's
// (ReadAll), and "icu_over_module" is ICU's time over it (target >= 10).
// "icu_over_copied" is ICU's time over ReadAllCopied's, whose texts end in
// strings of their own as ICU's do.
void BM_NumbersIcuOverModule(benchmark::State& state) {
  const NumberSet& set = Numbers(static_cast<int>(state.range(0)));
  double module = 0;
  double copied = 0;
  double icu = 0;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    ReadAll(set);
    const Clock::time_point after_module = Clock::now();
    ReadAllCopied(set);
    const Clock::time_point after_copied = Clock::now();
    SpellAll(set);
    const double module_seconds = Seconds(after_module - start);
    module += module_seconds;
    copied += Seconds(after_copied - after_module);
    icu += Seconds(Clock::now() - after_copied);
    state.SetIterationTime(module_seconds);
  }
  const double numbers = static_cast<double>(state.iterations()) * kNumberCount;
  state.counters["module_ns"] = 1e9 * module / numbers;
  state.counters["copied_ns"] = 1e9 * copied / numbers;
  state.counters["icu_ns"] = 1e9 * icu / numbers;
  state.counters["icu_over_module"] = icu / module;
  state.counters["icu_over_copied"] = icu / copied;
}

BENCHMARK(BM_ModuleReadsNumbers)
    ->Arg(9)
    ->Arg(18)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IcuSpellsNumbers)->Arg(9)->Arg(18)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NumbersIcuOverModule)
    ->Arg(9)
    ->Arg(18)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// --- A digit run of 10^6 digits ------------------------------------------

constexpr std::size_t kRunDigits = 1000000;

// One line holding one run of kRunDigits digits (every digit, zero triads
// among them), spoken once so that its buffers are in place.
struct DigitRun {
  Formula formula;
  Node line = nullptr;
  std::size_t text_characters = 0;  // of all texts, terminators left out
  std::vector<std::u16string> texts;

  DigitRun() {
    line = formula.Text(bench::CycledDigits(kRunDigits));
    formula.Speak(line, PrepareSound, Sound);
    for (const host::Record& record : formula.records()) {
      if (formula.HasText(&record)) texts.push_back(formula.TextOf(&record));
    }
    for (const std::u16string& text : texts) text_characters += text.size();
  }
};

DigitRun& Run() {
  static DigitRun* run = new DigitRun;
  return *run;
}

// Both passes again over the run; the buffers stay as the first run left
// them, since the sizes do not change.
void SpeakRun(DigitRun& run) {
  PrepareSound(run.line);
  Sound(run.line);
}

// One plain copy of the run's texts into buffers of their size.
void CopyTexts(const DigitRun& run, std::vector<std::u16string>& into) {
  for (std::size_t i = 0; i < run.texts.size(); ++i) {
    std::copy(run.texts[i].begin(), run.texts[i].end(), into[i].begin());
  }
  benchmark::DoNotOptimize(into.data());
  benchmark::ClobberMemory();
}

// The iteration time is the two passes'; "passes_over_copy" is their time
// over one plain copy of the texts they produce (target <= 10).
void BM_DigitRunPassesOverCopy(benchmark::State& state) {
  DigitRun& run = Run();
  std::vector<std::u16string> copies;
  for (const std::u16string& text : run.texts)
    copies.emplace_back(text.size(), u' ');
  CopyTexts(run, copies);  // the copy's pages are in place before timing
  double passes = 0;
  double copy = 0;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    SpeakRun(run);
    const Clock::time_point middle = Clock::now();
    CopyTexts(run, copies);
    const double passes_seconds = Seconds(middle - start);
    passes += passes_seconds;
    copy += Seconds(Clock::now() - middle);
    state.SetIterationTime(passes_seconds);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["passes_ms"] = 1e3 * passes / n;
  state.counters["copy_ms"] = 1e3 * copy / n;
  state.counters["passes_over_copy"] = passes / copy;
  state.counters["text_chars"] = static_cast<double>(run.text_characters);
}

// What the host's records alone cost a pass: every element of the run asked
// its kind and read its character, as the digit-run step does, and
// nothing spoken. The passes can go no faster than twice this.
void BM_DigitRunRecordsOnly(benchmark::State& state) {
  DigitRun& run = Run();
  model::HostObject* line = run.line;
  const int32_t count = model::Get(line, model::line::kCount);
  for (auto _ : state) {
    model::Elements elements = model::Get(line, model::line::kElements);
    uint32_t sum = 0;
    for (int32_t i = 0; i < count; ++i) {
      sum += static_cast<uint32_t>(model::KindOf(elements[i])) +
             model::Get(elements[i], model::character::kCharacter);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * count);
}

BENCHMARK(BM_DigitRunRecordsOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DigitRunPassesOverCopy)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Peak heap and heap blocks of each pass over the run, counted from the
// call's start; the texts' size is two bytes per character (target: peak
// <= 3 x text; no block).
void BM_DigitRunPeakHeap(benchmark::State& state) {
  DigitRun& run = Run();
  std::int64_t measure_peak = 0;
  std::int64_t fill_peak = 0;
  std::int64_t left = 0;
  std::int64_t measure_blocks = 0;
  std::int64_t fill_blocks = 0;
  for (auto _ : state) {
    heap_count.Start();
    PrepareSound(run.line);
    measure_peak = std::max(measure_peak, heap_count.peak);
    measure_blocks = std::max(measure_blocks, heap_count.blocks);
    left = std::max(left, heap_count.live);
    heap_count.Start();
    Sound(run.line);
    fill_peak = std::max(fill_peak, heap_count.peak);
    fill_blocks = std::max(fill_blocks, heap_count.blocks);
    left = std::max(left, heap_count.live);
    heap_count.Stop();
  }
  state.counters["measure_blocks"] = static_cast<double>(measure_blocks);
  state.counters["fill_blocks"] = static_cast<double>(fill_blocks);
  const double text_bytes = 2.0 * static_cast<double>(run.text_characters);
  state.counters["text_MB"] = text_bytes / 1e6;
  state.counters["measure_peak_MB"] = static_cast<double>(measure_peak) / 1e6;
  state.counters["fill_peak_MB"] = static_cast<double>(fill_peak) / 1e6;
  state.counters["peak_over_text"] =
      static_cast<double>(std::max(measure_peak, fill_peak)) / text_bytes;
  state.counters["kept_after_call"] = static_cast<double>(left);
}

BENCHMARK(BM_DigitRunPeakHeap)->Iterations(3)->Unit(benchmark::kMillisecond);

// --- Formulas of mixed kinds -----------------------------------------------

// One piece of a formula: a few elements of one or more kinds.
using Piece = void (*)(Formula&, std::vector<Node>&);

void Letters(Formula& f, std::vector<Node>& line) {
  for (char16_t ch : std::u16string_view(u"(a+b)*c-x\u2264y")) {
    line.push_back(f.Character(ch));
  }
}
void Decimal(Formula& f, std::vector<Node>& line) {
  for (char16_t ch : std::u16string_view(u"=3,25+"))
    line.push_back(f.Character(ch));
}
void Groups(Formula& f, std::vector<Node>& line) {
  for (char16_t ch : std::u16string_view(u"1,20,300"))
    line.push_back(f.Character(ch, 2));
  line.push_back(f.Character(u';'));
}
void MixedNumber(Formula& f, std::vector<Node>& line) {
  line.push_back(f.Character(u'2'));
  line.push_back(f.Fraction(f.Text(u"3"), f.Text(u"4")));
}
void Fractions(Formula& f, std::vector<Node>& line) {
  line.push_back(f.Fraction(f.Text(u"a"), f.Text(u"2b")));
  line.push_back(f.Fraction(f.Text(u"x+1"), f.Text(u"12")));
}
void Powers(Formula& f, std::vector<Node>& line) {
  line.push_back(f.Character(u'x'));
  line.push_back(f.Power(f.Text(u"2")));
  line.push_back(f.Character(u'y'));
  line.push_back(f.Power(f.Text(u"n-1")));
}
void Roots(Formula& f, std::vector<Node>& line) {
  line.push_back(f.SquareRoot(f.Text(u"x+1")));
  line.push_back(f.IndexedRoot(f.Text(u"3"), f.Text(u"8")));
}
void Brackets(Formula& f, std::vector<Node>& line) {
  line.push_back(f.Bracket(f.Line({f.Character(u'a'), f.Character(u'-'),
                                   f.Fraction(f.Text(u"1"), f.Text(u"2"))})));
}
void Functions(Formula& f, std::vector<Node>& line) {
  line.push_back(f.Function(
      f.Character(u'f'),
      f.Argument({f.Character(u'x'), f.Character(u'+'), f.Character(u'1')})));
  line.push_back(f.PrimedFunction(f.Character(u'g'), f.Text(u"\u2032"),
                                  f.Argument({f.Character(u't')})));
}
void Lines(Formula& f, std::vector<Node>& line) {
  line.push_back(f.MultiLine({f.Text(u"x=1"), f.Text(u"y=2")}));
  line.push_back(f.SingleLine(f.Text(u"12")));
}
void Unspoken(Formula& f, std::vector<Node>& line) {
  // Ignored and skipped kinds, which numbering still enters.
  line.push_back(f.TwoLine(f.Text(u"1"), f.Text(u"2")));
  line.push_back(f.Grid(
      2, 2, {f.Character(u'a'), nullptr, f.Text(u"7"), f.Character(u'b')}));
  line.push_back(f.Inert());
  line.push_back(f.Other(4));
}

constexpr Piece kPieces[] = {Letters,   Decimal, Groups,  MixedNumber,
                             Fractions, Powers,  Roots,   Brackets,
                             Functions, Lines,   Unspoken};

// A formula of about `elements` records (all of them: lines, elements and
// characters inside structures), made of the pieces in turn, numbered and
// spoken once so that its buffers are in place.
struct MixedFormula {
  Formula formula;
  Node root = nullptr;

  explicit MixedFormula(std::size_t elements) {
    std::vector<Node> line;
    for (std::size_t i = 0; formula.size() + 1 < elements; ++i) {
      kPieces[i % std::size(kPieces)](formula, line);
    }
    root = formula.Line(std::move(line));
    OrderFormula(root);
    formula.Speak(root, PrepareSound, Sound);
  }
};

void PerElement(benchmark::State& state, const MixedFormula& mixed) {
  const double elements = static_cast<double>(mixed.formula.size());
  state.counters["elements"] = elements;
  state.counters["per_element"] = benchmark::Counter(
      elements, benchmark::Counter::kIsRate | benchmark::Counter::kInvert |
                    benchmark::Counter::kIsIterationInvariant);
}

void BM_FormulaNumbering(benchmark::State& state) {
  MixedFormula mixed(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) OrderFormula(mixed.root);
  PerElement(state, mixed);
}

void BM_FormulaMeasurePass(benchmark::State& state) {
  MixedFormula mixed(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) PrepareSound(mixed.root);
  PerElement(state, mixed);
}

void BM_FormulaFillPass(benchmark::State& state) {
  MixedFormula mixed(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) Sound(mixed.root);
  PerElement(state, mixed);
}

// Numbering and both passes, as one request of the host (its buffers
// already given).
void Request(const MixedFormula& mixed) {
  OrderFormula(mixed.root);
  PrepareSound(mixed.root);
  Sound(mixed.root);
}

void BM_FormulaRequest(benchmark::State& state) {
  MixedFormula mixed(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) Request(mixed);
  PerElement(state, mixed);
}

// One request's time per element, in `batch` requests timed together.
double RequestSecondsPerElement(const MixedFormula& mixed, int batch) {
  const Clock::time_point start = Clock::now();
  for (int i = 0; i < batch; ++i) Request(mixed);
  return Seconds(Clock::now() - start) /
         (static_cast<double>(batch) * mixed.formula.size());
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Linearity as one figure: the request's time per element at 10^5 elements
// over that at 10^2 (target <= 1.5). Batches of about 10^6 elements of
// either size are timed in turn, so that both see the same machine, and
// the medians compared.
void BM_FormulaLinearity(benchmark::State& state) {
  const MixedFormula small(100);
  const MixedFormula large(100000);
  constexpr std::size_t kBatchElements = 1000000;
  const int small_batch =
      static_cast<int>(kBatchElements / small.formula.size());
  const int large_batch =
      static_cast<int>(kBatchElements / large.formula.size());
  std::vector<double> small_times;
  std::vector<double> large_times;
  for (auto _ : state) {
    small_times.push_back(RequestSecondsPerElement(small, small_batch));
    large_times.push_back(RequestSecondsPerElement(large, large_batch));
    state.SetIterationTime(large_times.back() * kBatchElements);
  }
  const double small_median = Median(small_times);
  const double large_median = Median(large_times);
  state.counters["per_element_1e2_ns"] = 1e9 * small_median;
  state.counters["per_element_1e5_ns"] = 1e9 * large_median;
  state.counters["1e5_over_1e2"] = large_median / small_median;
}

// What touching the formula's records costs, in the order the host made
// them: each asked its kind and its text size read, and the first character
// of its text buffer, if it has one, written again. The module's passes
// touch the same memory (and more of it), so where this grows per element
// with the formula's size, the growth is the memory's, not the module's.
void BM_FormulaRecordsOnly(benchmark::State& state) {
  MixedFormula mixed(static_cast<std::size_t>(state.range(0)));
  std::vector<model::HostObject*> records;
  for (const host::Record& record : mixed.formula.records()) {
    records.push_back(const_cast<host::Record*>(&record));
  }
  for (auto _ : state) {
    int32_t sum = 0;
    for (model::HostObject* record : records) {
      sum +=
          model::KindOf(record) + model::Get(record, model::common::kTextSize);
      if (char16_t* buffer = model::Get(record, model::common::kTextBuffer)) {
        *buffer = static_cast<char16_t>(*buffer | 0);
      }
    }
    benchmark::DoNotOptimize(sum);
    benchmark::ClobberMemory();
  }
  PerElement(state, mixed);
}

void FormulaSizes(benchmark::internal::Benchmark* benchmark) {
  benchmark->RangeMultiplier(10)->Range(10, 100000);
}

BENCHMARK(BM_FormulaNumbering)->Apply(FormulaSizes);
BENCHMARK(BM_FormulaMeasurePass)->Apply(FormulaSizes);
BENCHMARK(BM_FormulaFillPass)->Apply(FormulaSizes);
BENCHMARK(BM_FormulaRequest)->Apply(FormulaSizes);
BENCHMARK(BM_FormulaRecordsOnly)->Apply(FormulaSizes);
BENCHMARK(BM_FormulaLinearity)
    ->Iterations(21)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// --- Through the exports, beside the floor --------------------------------
//
// What a host pays: PrepareSound then Sound on records in place, buffers
// given. Each row times the module and the floor of the same records in
// the same run, in turn (bench::Floor): two walks over the records that ask
// each its kind through the host's virtual call and read its character
// (once a pass), and one copy of the texts the passes produce into the
// host's buffers. The floor that sees the host's record type, and reads
// the kind without the call, is timed beside them to show what that call
// costs.

// Times `module`, the floor and the floor that sees the records in turn,
// `repeat` times each per iteration; the iteration time is the module's.
// Counters: each per `unit` (items of one repeat: numbers, elements) in ns,
// and the module's time over each floor's.
template <typename Module>
void BesideFloor(benchmark::State& state, double units, int repeat,
                 Module module, const bench::Floor& floor) {
  double module_seconds = 0;
  double floor_seconds = 0;
  double seen_seconds = 0;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < repeat; ++i) module();
    const Clock::time_point middle = Clock::now();
    for (int i = 0; i < repeat; ++i) floor.Run();
    const Clock::time_point after_floor = Clock::now();
    for (int i = 0; i < repeat; ++i) floor.RunSeeingRecords();
    const double seconds = Seconds(middle - start);
    module_seconds += seconds;
    floor_seconds += Seconds(after_floor - middle);
    seen_seconds += Seconds(Clock::now() - after_floor);
    state.SetIterationTime(seconds);
  }
  const double n = static_cast<double>(state.iterations()) * repeat * units;
  state.counters["module_ns"] = 1e9 * module_seconds / n;
  state.counters["floor_ns"] = 1e9 * floor_seconds / n;
  state.counters["over_floor"] = module_seconds / floor_seconds;
  state.counters["seen_floor_ns"] = 1e9 * seen_seconds / n;
  state.counters["over_seen_floor"] = module_seconds / seen_seconds;
}

// `count` numbers of 1 to 9 digits (the first of the ICU set), each a line
// of its digits, spoken once so that their buffers are in place.
struct NumberLines {
  Formula formula;
  std::vector<Node> lines;
  bench::Floor floor;

  explicit NumberLines(int count) {
    const NumberSet& set = Numbers(9);
    for (int i = 0; i < count; ++i)
      lines.push_back(formula.Text(set.digits[i]));
    for (Node line : lines) formula.Speak(line, PrepareSound, Sound);
    floor.Add(formula);
  }
};

// Numbers read through the exports, beside their floor (target: within 2.5
// times the fair floor), in `count` lines: 100 lines are about 160 KB of
// records, which stay in a core's L2 cache; 1,000 are about 1.6 MB, which
// do not, so that row measures the memory as much as the module.
void ExportsNumbers(benchmark::State& state, int count) {
  NumberLines numbers(count);
  BesideFloor(
      state, count, 100000 / count,
      [&numbers] {
        for (Node line : numbers.lines) {
          PrepareSound(line);
          Sound(line);
        }
      },
      numbers.floor);
}

void BM_ExportsNumbersInCache(benchmark::State& state) {
  ExportsNumbers(state, 100);
}

void BM_ExportsNumbersFromMemory(benchmark::State& state) {
  ExportsNumbers(state, 1000);
}

// One run of `digits` digits, its floor beside it (targets: within 2.5
// times at 10^3 in cache, within 1.5 times at 10^6).
void BM_ExportsDigitRun(benchmark::State& state) {
  const std::size_t digits = static_cast<std::size_t>(state.range(0));
  Formula formula;
  Node line = formula.Text(bench::CycledDigits(digits));
  formula.Speak(line, PrepareSound, Sound);
  bench::Floor floor;
  floor.Add(formula);
  const int repeat = digits >= 100000 ? 1 : static_cast<int>(100000 / digits);
  BesideFloor(
      state, static_cast<double>(digits), repeat,
      [line] {
        PrepareSound(line);
        Sound(line);
      },
      floor);
  state.counters["text_chars"] = static_cast<double>(floor.text_characters());
}

// Formulas of mixed kinds, both passes, per element beside the floor
// (target: time per element within 1.3 times from 10^2 to 10^4).
void BM_ExportsFormula(benchmark::State& state) {
  MixedFormula mixed(static_cast<std::size_t>(state.range(0)));
  bench::Floor floor;
  floor.Add(mixed.formula);
  const double elements = static_cast<double>(mixed.formula.size());
  const int repeat = static_cast<int>(std::max(1.0, 100000 / elements));
  BesideFloor(
      state, elements, repeat,
      [&mixed] {
        PrepareSound(mixed.root);
        Sound(mixed.root);
      },
      floor);
  state.counters["elements"] = elements;
}

// The overview formula 2 3/4 + x^2: numbering and both passes, beside the
// floor of its records and texts (target: within 3 times).
void BM_ExportsOverview(benchmark::State& state) {
  Formula formula;
  Node root = bench::AddOverview(formula);
  OrderFormula(root);
  formula.Speak(root, PrepareSound, Sound);
  bench::Floor floor;
  floor.Add(formula);
  BesideFloor(
      state, 1, 1000,
      [root] {
        OrderFormula(root);
        PrepareSound(root);
        Sound(root);
      },
      floor);
  state.counters["records"] = static_cast<double>(formula.size());
}

// Heap blocks that both passes take for the formulas above, counted by
// this program's operator new (target: none; runs of every length are read
// in place, those of 300 and 1,000 digits past the 256 that once went on
// the stack, and the run of 10^6 digits in BM_DigitRunPeakHeap).
void BM_ExportsAllocations(benchmark::State& state) {
  NumberLines numbers(1000);
  MixedFormula mixed(10000);
  Formula overview;
  Node overview_root = bench::AddOverview(overview);
  OrderFormula(overview_root);
  overview.Speak(overview_root, PrepareSound, Sound);
  Formula runs;
  std::vector<Node> run_lines;
  for (const std::size_t digits :
       {std::size_t{255}, std::size_t{300}, std::size_t{1000}}) {
    std::u16string text(digits, u'7');
    run_lines.push_back(runs.Text(text));
    runs.Speak(run_lines.back(), PrepareSound, Sound);
  }
  // Blocks taken by both passes over each root.
  const auto count = [](const std::vector<Node>& roots) {
    heap_count.Start();
    for (Node root : roots) {
      PrepareSound(root);
      Sound(root);
    }
    heap_count.Stop();
    return static_cast<double>(heap_count.blocks);
  };
  double numbers_blocks = 0;
  double formula_blocks = 0;
  double overview_blocks = 0;
  double run255_blocks = 0;
  double run300_blocks = 0;
  double run1000_blocks = 0;
  for (auto _ : state) {
    numbers_blocks = count(numbers.lines);
    formula_blocks = count({mixed.root});
    overview_blocks = count({overview_root});
    run255_blocks = count({run_lines[0]});
    run300_blocks = count({run_lines[1]});
    run1000_blocks = count({run_lines[2]});
  }
  state.counters["numbers_allocs"] = numbers_blocks;
  state.counters["formula_1e4_allocs"] = formula_blocks;
  state.counters["overview_allocs"] = overview_blocks;
  state.counters["run255_allocs"] = run255_blocks;
  state.counters["run300_allocs"] = run300_blocks;
  state.counters["run1000_allocs"] = run1000_blocks;
}

BENCHMARK(BM_ExportsNumbersInCache)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportsNumbersFromMemory)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportsDigitRun)
    ->Arg(1000)
    ->Arg(1000000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportsFormula)
    ->RangeMultiplier(10)
    ->Range(100, 10000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportsOverview)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportsAllocations)->Iterations(3);

}  // namespace
}  // namespace dutch
