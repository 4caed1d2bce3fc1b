// The heap that speak takes to read one notation line of the longest length
// (64 KiB) and write its report, by shape of line and kind of output. Every
// operator new of this program is counted, so it is a program of its own.
//
// Most of it is the host's records: one a character at the least, each as
// long as the largest layout the module reads (host::kRecordSize bytes).
// The bounds are generous beside what is measured (printed with each
// case); the figures are what README's limits table gives.
#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>

#include "gtest/gtest.h"
#include "host/formula.h"
#include "host/module.h"
#include "tests/support/heap_count.h"
#include "tools/speak/mathml/to_mathml.h"
#include "tools/speak/reading/input.h"
#include "tools/speak/reading/report.h"

namespace dutch::speak {
namespace {

using support::heap_count;

constexpr std::size_t kLineBytes = 64 * 1024;  // speak's longest line

// `unit` joined by "+" as often as fits in `bytes`.
std::string LineOf(std::string_view unit, std::size_t bytes = kLineBytes) {
  std::string line(unit);
  while (line.size() + 1 + unit.size() <= bytes) {
    line += "+";
    line += unit;
  }
  return line;
}

enum class Output { kText, kTextGloss, kJson, kJsonGloss, kMathml };

struct Shape {
  const char* name;
  const char* unit;
};

constexpr Shape kShapes[] = {
    {"ones", "1"},
    {"letters", "x"},
    {"numbers", "1234567"},
    {"school",
     "\\frac{3}{4}x^2-\\sqrt{b^2-4ac}+\\sin(2x)=(a+b)(a-b)+y=2x+3+"
     "x_1=\\frac{-b+\\sqrt{D}}{2a}+3,5\\cdot10^3+\\sqrt[3]{27}+2 3/4"},
};

struct Case {
  Output output;
  const char* name;
};

constexpr Case kCases[] = {{Output::kText, "text"},
                           {Output::kTextGloss, "gloss"},
                           {Output::kJson, "json"},
                           {Output::kJsonGloss, "json gloss"},
                           {Output::kMathml, "mathml"}};

// What a reading of a line took at its peak.
struct Peak {
  std::size_t bytes = 0;    // of heap above what was live before
  std::size_t records = 0;  // of the formula
  std::size_t left = 0;     // bytes still live after it
  std::size_t parsing = 0;  // the peak while the line was parsed
  std::size_t parsed = 0;   // what the parsed line holds (its records)
  double PerCharacter(const std::string& line) const {
    return static_cast<double>(bytes) / static_cast<double>(line.size());
  }
  // Bytes a character beside the records.
  double RestPerCharacter(const std::string& line) const {
    return static_cast<double>(bytes - records * host::kRecordSize) /
           static_cast<double>(line.size());
  }
};

// Reads `line` as speak does and writes `output` to nowhere.
Peak PeakOfReading(const std::string& line, Output output) {
  host::Module& module = host::SharedModule();
  heap_count.Start();
  Peak peak;
  std::size_t written = 0;
  {
    InputReading read;
    EXPECT_TRUE(ParseInput({line}, &read)) << read.message;
    if (read.root == nullptr) return peak;
    peak.records = read.formula.size();
    peak.parsing = static_cast<std::size_t>(heap_count.peak);
    peak.parsed = static_cast<std::size_t>(heap_count.live);
    auto sink = [&written](std::string_view piece) { written += piece.size(); };
    if (output == Output::kMathml) {
      written = ToMathml(read.formula, read.root).size();
    } else {
      ReadParsed(module, &read);
      EXPECT_TRUE(read.reading.faults.empty());
      const bool gloss =
          output == Output::kTextGloss || output == Output::kJsonGloss;
      if (output == Output::kText || output == Output::kTextGloss) {
        WriteTextReport(read.reading, gloss, sink);
      } else {
        WriteJsonReport(read.reading, gloss, Json::object(), sink);
      }
    }
  }
  EXPECT_GT(written, line.size());
  peak.bytes = static_cast<std::size_t>(heap_count.peak);
  peak.left = static_cast<std::size_t>(heap_count.live);
  heap_count.Stop();
  return peak;
}

// AddressSanitizer's allocator keeps freed blocks aside and pads the live
// ones: what it holds is not the program's figure, and it reads these long
// lines ten times slower.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kUnderSanitizer = true;
#else
constexpr bool kUnderSanitizer = false;
#endif

// The module and the glossary's table (some 100 KB, made at the first
// gloss) are made once, before counting.
void WarmUp() {
  static const bool done = [] {
    for (const Case& c : kCases) PeakOfReading("x+1", c.output);
    return true;
  }();
  (void)done;
}

// The records take host::kRecordSize bytes each (the largest layout the
// module reads), about one a character; the reports are written as they
// are made and keep the texts where the module wrote them, so what is left
// beside the records is small. The old reading held the report whole: 590
// bytes a character, 1.2 KB with JSON.
constexpr double kBytesACharacter = 450;
constexpr double kRestACharacter = 150;

TEST(ReadingMemoryTest, ALongestLineTakesBoundedBytesACharacterInEveryShape) {
  if (kUnderSanitizer) GTEST_SKIP() << "the figures are a plain build's";
  WarmUp();
  // Letters read as the ones do (a record and a short text a character):
  // the figures have them.
  for (const Shape& shape : {kShapes[0], kShapes[2], kShapes[3]}) {
    const std::string line = LineOf(shape.unit);
    const Peak peak = PeakOfReading(line, Output::kText);
    EXPECT_LE(peak.PerCharacter(line), kBytesACharacter) << shape.name;
    EXPECT_LE(peak.RestPerCharacter(line), kRestACharacter) << shape.name;
    EXPECT_EQ(peak.left, 0u) << shape.name;
    // Linear: a quarter of the line takes about a quarter of the heap.
    const std::string quarter = LineOf(shape.unit, kLineBytes / 4);
    EXPECT_LE(peak.PerCharacter(line),
              PeakOfReading(quarter, Output::kText).PerCharacter(quarter) * 1.1)
        << shape.name;
  }
}

TEST(ReadingMemoryTest, JsonWithGlossesAndMathmlStayWithinTheSameBound) {
  if (kUnderSanitizer) GTEST_SKIP() << "the figures are a plain build's";
  WarmUp();
  const std::string line = LineOf(kShapes[3].unit);
  for (Output output : {Output::kJsonGloss, Output::kMathml}) {
    const Peak peak = PeakOfReading(line, output);
    EXPECT_LE(peak.PerCharacter(line), kBytesACharacter);
    EXPECT_LE(peak.RestPerCharacter(line), kRestACharacter);
    EXPECT_EQ(peak.left, 0u);
  }
}

// The figures of README's limits table, every shape and output (some
// seconds): reading_memory_test --figures.
void PrintFigures() {
  WarmUp();
  for (const Shape& shape : kShapes) {
    const std::string line = LineOf(shape.unit);
    for (const Case& c : kCases) {
      const Peak peak = PeakOfReading(line, c.output);
      const double size = static_cast<double>(line.size());
      std::printf(
          "%-8s %-10s %6.1f bytes a character (%.1f beside the records; "
          "parsing %.1f, parsed %.1f), %.3f records a character\n",
          shape.name, c.name, peak.PerCharacter(line),
          peak.RestPerCharacter(line), peak.parsing / size, peak.parsed / size,
          static_cast<double>(peak.records) / size);
    }
  }
}

}  // namespace
}  // namespace dutch::speak

int main(int argc, char** argv) {
  if (argc == 2 && std::string_view(argv[1]) == "--figures") {
    dutch::speak::PrintFigures();
    return 0;
  }
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
