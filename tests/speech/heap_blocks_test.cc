// Neither speech pass takes a heap block, at any length of number: every
// operator new of this test program is counted while a pass runs
// (tests/support/heap_count.h).
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "host/formula.h"
#include "model/host_records.h"
#include "speech/fragment_list.h"
#include "speech/numbers/cardinal.h"
#include "speech/numbers/decimal.h"
#include "speech/numbers/ordinal.h"
#include "speech/speak_line.h"
#include "tests/support/heap_count.h"

namespace {

using dutch::support::heap_count;

// Where a block made by a test goes, so that it is not optimised away.
const char16_t* volatile escaped = nullptr;

}  // namespace

namespace dutch {
namespace {

using host::Formula;
using Node = Formula::Node;

// Lines of many elements made cheaply: every element but the last is one of
// a few shared character records (one a character), so that a line of
// 10^6 elements costs its array only. The last element is a record of its
// own, where a run's text goes.
class Lines {
 public:
  explicit Lines(Formula& f) : f_(f) {}

  // `length` characters of `pattern` repeated, the last with `last_style`.
  std::vector<Node> Elements(std::u16string_view pattern, std::size_t length,
                             int32_t last_style = 0) {
    std::vector<Node> cycle;
    for (const char16_t ch : pattern) {
      auto [shared, made] = shared_.try_emplace(ch, nullptr);
      if (made) shared->second = f_.Character(ch);
      cycle.push_back(shared->second);
    }
    std::vector<Node> elements(length);
    for (std::size_t i = 0; i + 1 < length; ++i) {
      elements[i] = cycle[i % cycle.size()];
    }
    elements[length - 1] =
        f_.Character(pattern[(length - 1) % pattern.size()], last_style);
    return elements;
  }
  Node Line(std::u16string_view pattern, std::size_t length,
            int32_t last_style = 0) {
    return f_.Line(Elements(pattern, length, last_style));
  }

 private:
  Formula& f_;
  std::map<char16_t, Node> shared_;
};

// The characters of Lines::Elements, for the readers.
std::u16string Characters(std::u16string_view pattern, std::size_t length) {
  std::u16string characters;
  for (std::size_t i = 0; i < length; ++i) {
    characters += pattern[i % pattern.size()];
  }
  return characters;
}

std::u16string Joined() { return speech::Fragments().TakeJoined(); }

// The readers' texts of a string, against which the passes' are checked.
std::u16string Decimal(const std::u16string& s) {
  return speech::ReadDecimal(s);
}
std::u16string Groups(const std::u16string& s) {
  return speech::ReadDigitGroups(s);
}
std::u16string Cardinal(const std::u16string& s) {
  speech::ReadCardinal(s);
  return Joined();
}
std::u16string Ordinal(const std::u16string& s) {
  speech::ReadOrdinal(s);
  return Joined();
}
std::u16string Power(const std::u16string& s) {
  speech::Fragments().Append(u"Znaki\\st");
  return speech::ReadDecimal(s);
}
std::u16string Index(const std::u16string& s) {
  speech::ReadOrdinal(s);
  speech::Fragments().Append(u"Znaki\\korenn");
  return Joined();
}

// A formula of one kind of long number, the record whose text is checked,
// and the text the readers give for its characters.
struct Built {
  Node line;
  Node spoken;
  std::u16string (*reader)(const std::u16string&);
  std::u16string characters;
};

struct Case {
  const char* name;
  std::u16string_view pattern;
  Built (*build)(Formula&, std::u16string_view, std::size_t);
  // Also spoken at 10^6 characters: a run read again after its walk (with
  // separators) and one written as it is walked (without).
  bool million = false;
};

Built RunOf(Formula& f, std::u16string_view pattern, std::size_t length,
            int32_t style, std::u16string (*reader)(const std::u16string&)) {
  Lines lines(f);
  Node line = lines.Line(pattern, length, style);
  return {line,
          static_cast<Node>(line->Get(model::line::kElements)[length - 1]),
          reader, Characters(pattern, length)};
}

const Case kCases[] = {
    {"decimal run", u"1234567890",
     [](Formula& f, std::u16string_view p, std::size_t n) {
       return RunOf(f, p, n, 0, Decimal);
     },
     true},
    {"decimal run with a comma", u"7,80123456",
     [](Formula& f, std::u16string_view p, std::size_t n) {
       return RunOf(f, p, n, 0, Decimal);
     }},
    {"digit groups", u"305,1",
     [](Formula& f, std::u16string_view p, std::size_t n) {
       return RunOf(f, p, n, model::character::kDigitGroupsStyle, Groups);
     },
     true},
    {"mixed number with a comma", u"12,3",
     [](Formula& f, std::u16string_view p, std::size_t n) {
       Lines lines(f);
       std::vector<Node> elements = lines.Elements(p, n);
       Node last = elements.back();
       elements.push_back(f.Fraction(f.Text(u"1"), f.Text(u"2")));
       return Built{f.Line(elements), last, Cardinal, Characters(p, n)};
     }},
    {"fraction numerator", u"9081726354",
     [](Formula& f, std::u16string_view p, std::size_t n) {
       Lines lines(f);
       Node numerator = lines.Line(p, n);
       Node fraction = f.Fraction(numerator, f.Text(u"3"));
       return Built{f.Line({fraction}), numerator, Cardinal, Characters(p, n)};
     }},
    {"fraction denominator", u"4567",
     [](Formula& f, std::u16string_view p, std::size_t n) {
       Lines lines(f);
       Node denominator = lines.Line(p, n);
       Node fraction = f.Fraction(f.Text(u"3"), denominator);
       return Built{f.Line({fraction}), denominator, Ordinal, Characters(p, n)};
     }},
    {"exponent", u"5647382910",
     [](Formula& f, std::u16string_view p, std::size_t n) {
       Lines lines(f);
       Node power = f.Power(lines.Line(p, n));
       return Built{f.Line({power}), power, Power, Characters(p, n)};
     }},
    {"index of digits and letters, and a fraction passed over", u"3n0",
     [](Formula& f, std::u16string_view p, std::size_t n) {
       Lines lines(f);
       std::vector<Node> elements = lines.Elements(p, n);
       elements.insert(elements.begin() + 1,
                       f.Fraction(f.Text(u"1"), f.Text(u"2")));
       Node index = f.Line(elements);
       Node root = f.IndexedRoot(index, f.Text(u"x"));
       return Built{f.Line({root}), index, Index, Characters(p, n)};
     }},
};

// Runs both passes over `line` as the host does, counting the blocks each
// takes.
void ExpectNoBlockInEitherPass(Formula& f, Node line) {
  std::int64_t measure_blocks = 0;
  std::int64_t fill_blocks = 0;
  f.Speak(
      line,
      [&](Node root) {
        heap_count.Start();
        speech::SpeakLine(root, speech::kMeasurePass);
        heap_count.Stop();
        measure_blocks = heap_count.blocks;
      },
      [&](Node root) {
        heap_count.Start();
        speech::SpeakLine(root, speech::kFillPass);
        heap_count.Stop();
        fill_blocks = heap_count.blocks;
      });
  EXPECT_EQ(measure_blocks, 0) << "measure pass";
  EXPECT_EQ(fill_blocks, 0) << "fill pass";
}

TEST(HeapBlocksTest, TheCountSeesThisProgramsBlocks) {
  // Else every count below would be 0 whatever the passes did: in both
  // builds the module's code is linked into this program, whose operator
  // new it calls.
  heap_count.Start();
  auto* text = new std::u16string(100, u'x');
  escaped = text->data();
  delete text;
  heap_count.Stop();
  EXPECT_EQ(heap_count.blocks, 2);  // the string and its characters
}

TEST(HeapBlocksTest, NoPassTakesABlockForALongNumber) {
  // Just past the 256 characters that once went on the stack, well past,
  // and on either side of 2,048, from which a run without a separator is
  // written as the fill pass walks it; the texts are the readers'.
  for (const std::size_t length : {300, 1000, 2047, 2048}) {
    for (const Case& c : kCases) {
      SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(length) +
                   " characters");
      Formula f;
      const Built built = c.build(f, c.pattern, length);
      ExpectNoBlockInEitherPass(f, built.line);
      EXPECT_EQ(f.TextOf(built.spoken), built.reader(built.characters));
    }
  }
}

TEST(HeapBlocksTest, NoPassTakesABlockForAMillionDigits) {
  for (const Case& c : kCases) {
    if (!c.million) continue;
    SCOPED_TRACE(c.name);
    Formula f;
    const Built built = c.build(f, c.pattern, 1000000);
    ExpectNoBlockInEitherPass(f, built.line);
    EXPECT_TRUE(f.TextOf(built.spoken) == built.reader(built.characters));
  }
}

}  // namespace
}  // namespace dutch
