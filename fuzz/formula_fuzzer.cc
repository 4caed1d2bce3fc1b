// Fuzzes reading order and both speech passes on host formulas.
//
// The input is decoded into a well-formed host formula (see Decoder for the
// little language; the seeds in fuzz/corpus/ are written in it). Then the
// formula is numbered twice and spoken twice, as the host does it, and after
// every call the fuzzer checks, aborting on the first violation:
//   - the call changed no byte of any record outside the fields that call
//     may write for the records it can reach, and numbering again or
//     speaking again changes nothing;
//   - every sized text buffer got exactly its size, terminator included,
//     and nothing past it (an unsized object has no buffer, so a write into
//     one crashes);
//   - the FragmentList is empty after every pass;
//   - the second speech run, through the exports, gives the same texts as
//     the first, which calls the walker directly;
//   - every digit run reads as a plain model of the number rules reads it
//     (fuzz/number_model.h), and so do the FragmentList readers;
//   - every fraction of two digit lines takes the numeric form, or the
//     divided-by form when its denominator has no ordinal word.
#include <algorithm>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "exports/exports.h"
#include "fuzz/formula_fuzzer.h"
#include "fuzz/number_model.h"
#include "host/formula.h"
#include "model/host_records.h"
#include "order/order.h"
#include "speech/fragment_list.h"
#include "speech/numbers/cardinal.h"
#include "speech/numbers/decimal.h"
#include "speech/numbers/digit.h"
#include "speech/numbers/ordinal.h"
#include "speech/speak_line.h"

namespace dutch::fuzz {

DigitRunCount& DigitRunsChecked() {
  static DigitRunCount count;
  return count;
}

namespace {

namespace m = dutch::model;
using host::Formula;
using host::Record;
using host::Slot;
using Node = Formula::Node;

// Nesting and size bounds keep one input well under a millisecond or so.
constexpr int kMaxDepth = 200;
constexpr std::size_t kMaxRecords = 4000;

// The bound on records of this run: kMaxRecords, or less from
// FORMULA_FUZZER_MAX_RECORDS, for a run that searches wide among small
// formulas (each then takes a fraction of the time).
std::size_t MaxRecords() {
  static const std::size_t bound = [] {
    const char* given = std::getenv("FORMULA_FUZZER_MAX_RECORDS");
    const long value = given != nullptr ? std::atol(given) : 0;
    return value > 0 && static_cast<std::size_t>(value) < kMaxRecords
               ? static_cast<std::size_t>(value)
               : kMaxRecords;
  }();
  return bound;
}
// Repeats of bodies that make no records (nested "{255 {255 {}}}") would
// otherwise take exponential time without reaching kMaxRecords.
constexpr int kMaxRepeatSteps = 1 << 16;

void Fail(const char* what, const std::string& detail = "") {
  std::fprintf(stderr, "formula_fuzzer: %s %s\n", what, detail.c_str());
  std::abort();
}

// Decodes bytes into a formula. The language, byte by byte:
//   any other byte    a CharacterElement holding that byte (Latin-1)
//   # lo hi           a CharacterElement holding the code unit hi:lo
//   @ s               the number-reading style of the next character:
//                     s - '0' (so "@2" selects digit groups)
//   $ n               a digit run of 8 * n digits
//   [ k ... ]         a structure of kind letter k whose lines (or cells)
//                     are separated by '|' (letters in Structure())
//   ^ n k             k nested n levels deep around an "x"
//   { n ... }         what stands between the braces, decoded n times over
//                     (repeats nest, so a few bytes make a long formula;
//                     outside a repeat "}" is a character)
// A missing ']' or '}' is closed by the end of the input; missing lines are
// empty.
// U+0000 and U+FDFD never enter a formula: the test host takes them for a
// buffer's terminator and its guard.
class Decoder {
 public:
  Decoder(const uint8_t* data, std::size_t size, Formula& formula)
      : data_(data), end_(data + size), f_(formula) {}

  Node Root() {
    std::vector<Node> elements;
    while (!AtEnd()) {
      char16_t stop = 0;
      Elements(0, elements, &stop);
      // A ']' or '|' with nothing open is dropped.
    }
    return f_.Line(std::move(elements));
  }

 private:
  bool AtEnd() const {
    return data_ >= end_ || f_.size() >= max_records_ ||
           repeat_steps_ >= kMaxRepeatSteps;
  }
  uint8_t Next() { return data_ < end_ ? *data_++ : 0; }

  static char16_t Clean(char16_t ch) {
    return ch == 0 || ch == host::kGuard ? u'x' : ch;
  }

  Node Character(char16_t ch) {
    Node node = f_.Character(Clean(ch), style_);
    style_ = 0;
    return node;
  }

  // Appends elements to `out` until ']' or '|' (returned in `stop`) or the
  // end of the input.
  void Elements(int depth, std::vector<Node>& out, char16_t* stop) {
    *stop = 0;
    while (!AtEnd()) {
      const uint8_t byte = Next();
      switch (byte) {
        case ']':
        case '|':
          *stop = byte;
          return;
        case '#': {
          const uint8_t lo = Next();
          out.push_back(Character(static_cast<char16_t>(lo | Next() << 8)));
          break;
        }
        case '@':
          style_ = static_cast<int32_t>(Next()) - '0';
          break;
        case '$': {
          const int count = 8 * Next();
          for (int i = 0; i < count && !AtEnd(); ++i) {
            out.push_back(Character(u"1234567890004050607008900"[i % 25]));
          }
          break;
        }
        case '[':
          if (depth >= kMaxDepth) break;  // too deep: the bracket is dropped
          out.push_back(Structure(depth + 1, Next()));
          break;
        case '^': {
          const int levels = Next();
          out.push_back(Chain(depth, levels, Next()));
          break;
        }
        case '{':
          if (Repeat(depth, out, stop)) return;
          break;
        case '}':
          if (repeats_ > 0) {
            *stop = byte;
            return;
          }
          out.push_back(Character(byte));
          break;
        case 0:
          break;
        default:
          out.push_back(Character(byte));
      }
    }
  }

  // Decodes the bytes up to the matching '}' n times into `out`. True when
  // the body ended at a ']' or '|' instead, which then ends `out`'s line
  // too (`*stop`).
  bool Repeat(int depth, std::vector<Node>& out, char16_t* stop) {
    const int times = Next();
    const uint8_t* const body = data_;
    const uint8_t* body_end = data_;
    char16_t body_stop = 0;
    ++repeats_;
    for (int i = 0; i < times && f_.size() < max_records_ &&
                    ++repeat_steps_ < kMaxRepeatSteps;
         ++i) {
      data_ = body;
      Elements(depth, out, &body_stop);
      body_end = data_;
    }
    --repeats_;
    data_ = body_end;
    if (times == 0) {  // the body is skipped, still up to its end
      ++repeats_;
      std::vector<Node> dropped;
      Elements(depth, dropped, &body_stop);
      --repeats_;
    }
    if (body_stop == u']' || body_stop == u'|') {
      *stop = body_stop;
      return true;
    }
    return false;
  }

  // One line of a structure; `*closed` becomes true at its ']'.
  Node LineOf(int depth, bool* closed) {
    std::vector<Node> elements;
    if (!*closed) {
      char16_t stop;
      Elements(depth, elements, &stop);
      *closed = stop != u'|';
    }
    return f_.Line(std::move(elements));
  }

  // A line's elements as one element: its only element, or the line itself.
  // With `may_be_null`, an empty line is null (an empty grid cell).
  Node ElementOf(int depth, bool* closed, bool may_be_null) {
    std::vector<Node> elements;
    if (!*closed) {
      char16_t stop;
      Elements(depth, elements, &stop);
      *closed = stop != u'|';
    }
    if (elements.empty() && may_be_null) return nullptr;
    if (elements.size() == 1) return elements[0];
    return f_.Line(std::move(elements));
  }

  std::vector<Node> ArgumentOf(int depth, bool* closed) {
    std::vector<Node> elements;
    if (!*closed) {
      char16_t stop;
      Elements(depth, elements, &stop);
      *closed = stop != u'|';
    }
    return elements;
  }

  // A function's name: one byte, or '#' and a code unit as above.
  Node NameOf() {
    if (AtEnd()) return Character(u'f');
    const uint8_t byte = Next();
    if (byte != '#') return Character(byte);
    const uint8_t lo = Next();
    return Character(static_cast<char16_t>(lo | Next() << 8));
  }

  // Reads the rest of a structure up to its ']', dropping extra lines; the
  // records made for them stay in the formula, unreachable.
  void Close(int depth, bool* closed) {
    while (!*closed && !AtEnd()) LineOf(depth, closed);
  }

  Node Structure(int depth, uint8_t letter) {
    bool closed = false;
    Node node = nullptr;
    switch (letter) {
      case 'b':
        node = f_.Bracket(LineOf(depth, &closed));
        break;
      case 'f': {
        Node numerator = LineOf(depth, &closed);
        node = f_.Fraction(numerator, LineOf(depth, &closed));
        break;
      }
      case 's':
        node = f_.SingleLine(LineOf(depth, &closed));
        break;
      case 'm':
      case 'B':
      case 'V': {
        std::vector<Node> lines;
        const int count = AtEnd() ? 0 : Next() % 8;
        for (int i = 0; i < count; ++i) lines.push_back(LineOf(depth, &closed));
        node = f_.MultiLine(std::move(lines));
        if (letter == 'B') node = f_.Block(node, m::kBlock);
        if (letter == 'V') node = f_.Block(node, m::kBlockVariant);
        break;
      }
      case 'i': {
        Node index = LineOf(depth, &closed);
        node = f_.IndexedRoot(index, LineOf(depth, &closed));
        break;
      }
      case 'p':
        node = f_.Power(LineOf(depth, &closed));
        break;
      case 'r':
        node = f_.SquareRoot(LineOf(depth, &closed));
        break;
      case 'F': {
        Node name = NameOf();
        node = f_.Function(name, f_.Argument(ArgumentOf(depth, &closed)));
        break;
      }
      case 'P': {
        Node name = NameOf();
        Node primes = LineOf(depth, &closed);
        node = f_.PrimedFunction(name, primes,
                                 f_.Argument(ArgumentOf(depth, &closed)));
        break;
      }
      case '2': {
        Node first = ElementOf(depth, &closed, false);
        node = f_.Pair(first, ElementOf(depth, &closed, false));
        break;
      }
      case 'I':
        node = f_.Inert();
        break;
      case 'H':
        node = f_.LineHolder(LineOf(depth, &closed));
        break;
      case 'E':
        node = f_.Enclosure(LineOf(depth, &closed));
        break;
      case 'U': {
        Node power = f_.Power(LineOf(depth, &closed));
        Node base = LineOf(depth, &closed);
        node = f_.BasedFunction(power, base,
                                f_.Argument(ArgumentOf(depth, &closed)));
        break;
      }
      case 'R': {
        const int32_t kind = AtEnd() || Next() % 2 == 0 ? 28 : 29;
        Node power = f_.Power(LineOf(depth, &closed));
        node = f_.BracketedFunction(kind, power,
                                    f_.Argument(ArgumentOf(depth, &closed)));
        break;
      }
      case 'N': {
        const int32_t kind = 30 + (AtEnd() ? 0 : Next() % 12);
        Node power = f_.Power(LineOf(depth, &closed));
        node = f_.LineFunction(kind, power, LineOf(depth, &closed));
        break;
      }
      case 'W': {
        Node first = LineOf(depth, &closed);
        node = f_.TwoLine(first, LineOf(depth, &closed));
        break;
      }
      case 'T': {
        Node first = LineOf(depth, &closed);
        Node second = LineOf(depth, &closed);
        node = f_.ThreeLine(first, second, LineOf(depth, &closed));
        break;
      }
      case 'Q': {
        Node first = LineOf(depth, &closed);
        node = f_.LinePair(first, LineOf(depth, &closed));
        break;
      }
      case 'G': {
        const int32_t rows = AtEnd() ? 0 : (Next() - '0') & 3;
        const int32_t columns = AtEnd() ? 0 : (Next() - '0') & 3;
        std::vector<Node> cells;
        for (int32_t i = 0; i < rows * columns; ++i) {
          cells.push_back(ElementOf(depth, &closed, true));
        }
        node = f_.Grid(rows, columns, std::move(cells));
        break;
      }
      case 'L':
        node = LineOf(depth, &closed);  // a line as an element: skipped
        break;
      default: {
        // Kinds without a record, and kinds of no use to either side.
        static constexpr int32_t kOthers[] = {4,  6,  15, 16, 17, 21, 22,
                                              23, 24, 26, 46, 99, -1, -100};
        node = f_.Other(kOthers[letter % (sizeof kOthers / sizeof *kOthers)]);
        break;
      }
    }
    Close(depth, &closed);
    return node;
  }

  // `letter` wrapped `levels` times (bounded by the depth left) around "x".
  Node Chain(int depth, int levels, uint8_t letter) {
    levels = std::min(levels, kMaxDepth - depth);
    Node inner = f_.Character(u'x');
    for (int i = 0; i < levels && f_.size() < max_records_; ++i) {
      auto line = [&] { return f_.Line({inner}); };
      switch (letter % 9) {
        case 0:
          inner = f_.Bracket(line());
          break;
        case 1:
          inner = f_.Fraction(line(), f_.Text(u"2"));
          break;
        case 2:
          inner = f_.Power(line());
          break;
        case 3:
          inner = f_.SquareRoot(line());
          break;
        case 4:
          inner = f_.IndexedRoot(f_.Text(u"3"), line());
          break;
        case 5:
          inner = f_.Function(f_.Character(u'f'), f_.Argument({inner}));
          break;
        case 6:
          inner = f_.MultiLine({line(), f_.Text(u"1")});
          break;
        case 7:
          inner = f_.Pair(inner, f_.Inert());
          break;
        default:
          inner = f_.SingleLine(line());
          break;
      }
    }
    return inner;
  }

  const uint8_t* data_;
  const uint8_t* end_;
  Formula& f_;
  int32_t style_ = 0;
  const std::size_t max_records_ = MaxRecords();
  int repeats_ = 0;       // repeats open around the byte being decoded
  int repeat_steps_ = 0;  // bodies decoded by repeats so far
};

// The fields (record serial, offset) that one kind of call may write.
class Allowed {
 public:
  bool Has(const Record* record, uint32_t offset) const {
    const std::size_t serial = static_cast<std::size_t>(record->serial());
    return serial < fields_.size() && fields_[serial].test(offset / 4);
  }

  // Reading order, from `element` down, by the rule of each kind.
  void Order(Node element) {
    if (element == nullptr) return;
    const std::size_t serial = static_cast<std::size_t>(element->serial());
    if (entered_.size() <= serial) entered_.resize(serial + 1);
    if (entered_[serial]) return;
    entered_[serial] = true;
    const int32_t kind = element->kind();
    auto own = [&](uint32_t offset) { Add(element, offset); };
    auto part = [&](Node child) {
      Add(child, m::common::kOrder.offset);
      return child;
    };
    auto child = [&](auto field) { return element->Get(field); };
    auto as = [](m::HostObject* object) { return static_cast<Node>(object); };
    switch (kind) {
      case m::kBracket:
        own(m::bracket::kOwnText.offset);
        own(m::bracket::kOpenPosition.offset);
        own(m::bracket::kClosePosition.offset);
        Order(part(as(child(m::bracket::kInner))));
        break;
      case m::kFraction:
        own(m::fraction::kOwnText.offset);
        Order(part(as(child(m::fraction::kNumerator))));
        Order(part(as(child(m::fraction::kDenominator))));
        break;
      case m::kSingleLine:
        own(m::single_line::kOwnText.offset);
        Order(part(as(child(m::single_line::kLine))));
        break;
      case m::kMultiLine: {
        own(m::multi_line::kOwnText.offset);
        m::Elements lines = child(m::multi_line::kLines);
        for (int32_t i = 0; i < child(m::multi_line::kCount); ++i) {
          Order(part(as(lines[i])));
        }
        break;
      }
      case m::kIndexedRoot:
        own(m::indexed_root::kOwnText.offset);
        Order(part(as(child(m::indexed_root::kIndex))));
        Order(part(as(child(m::indexed_root::kRadicand))));
        break;
      case m::kPower:
        own(m::power::kOwnText.offset);
        Order(part(as(child(m::power::kExponent))));
        break;
      case m::kSquareRoot:
        own(m::square_root::kOwnText.offset);
        Order(part(as(child(m::square_root::kRadicand))));
        break;
      case m::kFormulaLine: {
        own(m::line::kOwnText.offset);
        m::Elements elements = child(m::line::kElements);
        for (int32_t i = 0; i < child(m::line::kCount); ++i) {
          Order(part(as(elements[i])));
        }
        break;
      }
      case m::kBlock:
        own(m::block::kOwnText.offset);
        Order(part(as(child(m::block::kBlock))));
        break;
      case m::kBlockVariant:
        own(m::block_variant::kOwnText.offset);
        Order(part(as(child(m::block_variant::kBlock))));
        break;
      case m::kPrimedFunction:
        own(m::primed_function::kOwnText.offset);
        part(as(child(m::primed_function::kName)));
        Order(part(as(child(m::primed_function::kPrimes))));
        Order(part(as(child(m::primed_function::kArgument))));
        break;
      case m::kFunction:
        own(m::function::kOwnText.offset);
        part(as(child(m::function::kName)));
        Order(part(as(child(m::function::kArgument))));
        break;
      case m::kPair:
        own(m::pair::kOwnText.offset);
        Order(part(as(child(m::pair::kFirst))));
        Order(part(as(child(m::pair::kSecond))));
        break;
      case m::kLineHolder:
        Order(as(child(m::line_holder::kLine)));  // its order is not written
        break;
      case m::kEnclosure:
        own(m::enclosure::kOwnText.offset);
        own(m::enclosure::kOpenPosition.offset);
        own(m::enclosure::kClosePosition.offset);
        Order(part(as(child(m::enclosure::kInner))));
        break;
      case m::kBasedFunction:
        own(m::based_function::kOwnText.offset);
        Order(part(as(child(m::based_function::kBase))));
        Order(part(as(child(m::based_function::kPower))));
        Order(part(as(child(m::based_function::kArgument))));
        break;
      case m::kTwoLine:
        own(m::two_line::kOwnText.offset);
        Order(part(as(child(m::two_line::kFirst))));
        Order(part(as(child(m::two_line::kSecond))));
        break;
      case m::kGrid: {
        own(m::kGridElement.own_text.offset);
        const int32_t rows = child(m::kGridElement.rows);
        const int32_t columns = child(m::kGridElement.columns);
        m::Elements cells = child(m::kGridElement.cells);
        for (int32_t i = 0; i < rows * columns; ++i) {
          if (cells[i] != nullptr) Order(part(as(cells[i])));
        }
        break;
      }
      case m::kThreeLine:
        own(m::three_line::kOwnText.offset);
        Order(part(as(child(m::three_line::kFirst))));
        Order(part(as(child(m::three_line::kSecond))));
        Order(part(as(child(m::three_line::kThird))));
        break;
      case m::kLinePair:
        own(m::line_pair::kOwnText.offset);
        Order(part(as(child(m::line_pair::kFirst))));
        Order(part(as(child(m::line_pair::kSecond))));
        break;
      default:
        if (kind >= m::kBracketedFunctionFirst &&
            kind <= m::kBracketedFunctionLast) {
          own(m::bracketed_function::kOwnText.offset);
          Order(part(as(child(m::bracketed_function::kPower))));
          Order(part(as(child(m::bracketed_function::kArgument))));
        } else if (kind >= m::kLineFunctionFirst &&
                   kind <= m::kLineFunctionLast) {
          own(m::line_function::kOwnText.offset);
          Order(part(as(child(m::line_function::kPower))));
          Order(part(as(child(m::line_function::kArgument))));
        }
        break;  // characters, inert elements and unnamed kinds: nothing
    }
  }

  // Speech (measure pass), over the elements of `line` and what the
  // handlers reach from them.
  void Speech(Node line) {
    auto as = [](m::HostObject* object) { return static_cast<Node>(object); };
    m::Elements elements = line->Get(m::line::kElements);
    for (int32_t i = 0; i < line->Get(m::line::kCount); ++i) {
      Node element = as(elements[i]);
      const uint32_t text = m::common::kTextSize.offset;
      switch (element->kind()) {
        case m::kCharacter:
          if (element->Get(m::character::kCharacter) != u'!') {
            Add(element, text);
          }
          break;
        case m::kBracket:
          Add(element, m::bracket::kOpenSize.offset);
          Add(element, m::bracket::kCloseSize.offset);
          Speech(as(element->Get(m::bracket::kInner)));
          break;
        case m::kFraction: {
          Node numerator = as(element->Get(m::fraction::kNumerator));
          Node denominator = as(element->Get(m::fraction::kDenominator));
          Add(element, text);
          Add(element, m::fraction::kOwnText.offset);  // divided-by form
          Add(numerator, text);
          Add(numerator, m::common::kOrder.offset);  // divided-by form
          Add(denominator, text);
          Speech(numerator);
          Speech(denominator);
          break;
        }
        case m::kSingleLine:
          Speech(as(element->Get(m::single_line::kLine)));
          break;
        case m::kMultiLine: {
          m::Elements lines = element->Get(m::multi_line::kLines);
          for (int32_t j = 0; j < element->Get(m::multi_line::kCount); ++j) {
            Speech(as(lines[j]));
          }
          break;
        }
        case m::kIndexedRoot: {
          Node radicand = as(element->Get(m::indexed_root::kRadicand));
          Add(as(element->Get(m::indexed_root::kIndex)), text);
          Add(radicand, text);
          Speech(radicand);
          break;
        }
        case m::kPower:
          Add(element, text);
          Speech(as(element->Get(m::power::kExponent)));
          break;
        case m::kSquareRoot:
          Add(element, text);
          Speech(as(element->Get(m::square_root::kRadicand)));
          break;
        case m::kPrimedFunction:
          Add(as(element->Get(m::primed_function::kName)), text);
          Add(as(element->Get(m::primed_function::kPrimes)), text);
          Speech(as(element->Get(m::primed_function::kArgument)));
          break;
        case m::kFunction:
          Add(as(element->Get(m::function::kName)), text);
          Speech(as(element->Get(m::function::kArgument)));
          break;
        default:
          break;  // ignored and skipped kinds: nothing inside is spoken
      }
    }
  }

  // The buffer pointers, which the host sets before every fill pass.
  void Buffers(const Formula& formula) {
    for (const Record& record : formula.records()) {
      Add(&record, m::common::kTextBuffer.offset);
      if (record.kind() == m::kBracket) {
        Add(&record, m::bracket::kOpenBuffer.offset);
        Add(&record, m::bracket::kCloseBuffer.offset);
      }
    }
  }

 private:
  void Add(const Record* record, uint32_t offset) {
    const std::size_t serial = static_cast<std::size_t>(record->serial());
    if (fields_.size() <= serial) fields_.resize(serial + 1);
    fields_[serial].set(offset / 4);
  }
  // Per record serial, one bit per 4-byte field (every field is an aligned
  // 4-byte int or pointer, except the character, which is never written).
  std::vector<std::bitset<host::kRecordSize / 4>> fields_;
  std::vector<bool> entered_;
};

std::string Describe(const host::Change& change) {
  if (change.record == nullptr) {
    return "position array " + std::to_string(change.array) + " entry " +
           std::to_string(change.offset);
  }
  return "record " + std::to_string(change.record->serial()) + " (kind " +
         std::to_string(change.record->kind()) + ") byte " +
         std::to_string(change.offset);
}

// The bytes of every record and the position arrays of every grid: what
// Formula::Take() holds, in one block, since a snapshot of many small
// vectors makes the allocator the fuzzer's main cost.
struct Image {
  std::vector<unsigned char> records;
  std::vector<std::vector<int32_t>> positions;
};

constexpr std::size_t kBody = host::kRecordSize - sizeof(void*);

Image Take(Formula& formula, const std::vector<Node>& grids) {
  Image image;
  image.records.resize(formula.size() * kBody);
  unsigned char* out = image.records.data();
  for (const Record& record : formula.records()) {
    std::memcpy(out, record.bytes() + sizeof(void*), kBody);
    out += kBody;
  }
  for (Node grid : grids) {
    image.positions.push_back(formula.RowPositions(grid));
    image.positions.push_back(formula.ColumnPositions(grid));
  }
  return image;
}

// Every byte that differs from `before`, as Formula::ChangesSince gives it.
std::vector<host::Change> ChangesSince(Formula& formula,
                                       const std::vector<Node>& grids,
                                       const Image& before) {
  std::vector<host::Change> changes;
  const unsigned char* then = before.records.data();
  for (const Record& record : formula.records()) {
    const unsigned char* now = record.bytes() + sizeof(void*);
    if (std::memcmp(now, then, kBody) != 0) {
      for (std::size_t i = 0; i < kBody; ++i) {
        if (now[i] != then[i]) {
          changes.push_back(
              {&record, static_cast<uint32_t>(i + sizeof(void*))});
        }
      }
    }
    then += kBody;
  }
  const Image now = Take(formula, grids);
  for (std::size_t a = 0; a < now.positions.size(); ++a) {
    for (std::size_t i = 0; i < now.positions[a].size(); ++i) {
      if (now.positions[a][i] != before.positions[a][i]) {
        changes.push_back(
            {nullptr, static_cast<uint32_t>(i), static_cast<int>(a)});
      }
    }
  }
  return changes;
}

// Aborts unless every change since `before` lies in `allowed`; position
// arrays may change only when `arrays` is true.
void CheckChanges(Formula& formula, const std::vector<Node>& grids,
                  const Image& before, const Allowed* allowed, bool arrays,
                  const char* call) {
  for (const host::Change& change : ChangesSince(formula, grids, before)) {
    const bool ok =
        change.record == nullptr
            ? arrays
            : allowed != nullptr && allowed->Has(change.record, change.offset);
    if (!ok) Fail(call, "wrote " + Describe(change));
  }
}

void CheckList(const char* call) {
  if (!speech::Fragments().empty()) Fail(call, "left the FragmentList full");
}

void CheckProtocol(const Formula& formula, const char* call) {
  const std::vector<std::string> faults = formula.ProtocolFaults();
  if (!faults.empty()) Fail(call, faults.front());
  const std::vector<std::string> refused = formula.RefusedTexts();
  if (!refused.empty()) Fail(call, "measured " + refused.front());
}

using Texts = std::map<std::pair<int, int>, std::u16string>;

Texts TextsOf(const Formula& formula) {
  Texts texts;
  for (const Record& record : formula.records()) {
    for (Slot slot : {Slot::kOwn, Slot::kOpen, Slot::kClose}) {
      if (formula.HasText(&record, slot)) {
        texts[{record.serial(), static_cast<int>(slot)}] =
            formula.TextOf(&record, slot);
      }
    }
  }
  return texts;
}

// True when `line` holds at least one element and only CharacterElements
// of "0" to "9": the digits-only test, here apart from the module's.
bool ModelDigitLine(m::HostObject* line) {
  const m::Elements elements = m::Get(line, m::line::kElements);
  const int32_t count = m::Get(line, m::line::kCount);
  for (int32_t i = 0; i < count; ++i) {
    if (m::KindOf(elements[i]) != m::kCharacter ||
        !number_model::IsDigit(m::Get(elements[i], m::character::kCharacter))) {
      return false;
    }
  }
  return count > 0;
}

// Runs longer than this go past the walker's first chunk on the stack.
constexpr std::size_t kChunk = 256;

// Every digit run that speech gave a text must read as the plain model of
// the number rules reads it, and so must the readers that build their text
// in the FragmentList: the walker counts a run's words and writes them
// straight into the buffer, the readers share its word code, and the model
// shares nothing.
void CheckDigitRuns(Formula& formula) {
  for (Node line : formula.RecordsOfKind(m::kFormulaLine)) {
    const m::Elements elements = m::Get(line, m::line::kElements);
    const int32_t count = m::Get(line, m::line::kCount);
    const auto character = [&](int32_t i) -> int {
      if (m::KindOf(elements[i]) != m::kCharacter) return -1;
      return m::Get(elements[i], m::character::kCharacter);
    };
    int32_t i = 0;
    while (i < count) {
      if (character(i) < 0 || !number_model::IsDigit(character(i))) {
        ++i;
        continue;
      }
      std::u16string run;
      int32_t end = i;
      for (; end < count; ++end) {
        const int ch = character(end);
        if (ch < 0 || !(number_model::IsDigit(ch) || ch == u',')) break;
        run.push_back(static_cast<char16_t>(ch));
      }
      const Record* last = static_cast<const Record*>(elements[end - 1]);
      i = end;
      if (!formula.HasText(last)) continue;  // a line speech reads whole
      std::u16string expected;
      std::u16string read;
      if (end < count && m::KindOf(elements[end]) == m::kFraction &&
          ModelDigitLine(m::Get(elements[end], m::fraction::kNumerator)) &&
          ModelDigitLine(m::Get(elements[end], m::fraction::kDenominator))) {
        expected = number_model::MixedWhole(run);
        speech::AppendCardinal(run);
        read = speech::Fragments().TakeJoined();
      } else if (m::Get(last, m::character::kNumberStyle) ==
                 m::character::kDigitGroupsStyle) {
        expected = number_model::DigitGroups(run);
        read = speech::ReadDigitGroups(run);
      } else {
        expected = number_model::Decimal(run);
        read = speech::ReadDecimal(run);
      }
      if (formula.TextOf(last) != expected || read != expected) {
        Fail("digit run", "spoke " + host::ToUtf8(formula.TextOf(last)) +
                              " and the readers read " + host::ToUtf8(read) +
                              " for " + host::ToUtf8(run) + ", not " +
                              host::ToUtf8(expected));
      }
      ++DigitRunsChecked().runs;
      if (run.size() > kChunk) ++DigitRunsChecked().long_runs;
    }
  }
}

// The characters of a line of digits only (an empty line counts), or false
// for any other line.
bool DigitsOfLine(const Record* line, std::u16string* digits) {
  const m::Elements elements = m::Get(line, m::line::kElements);
  for (int32_t i = 0; i < m::Get(line, m::line::kCount); ++i) {
    if (m::KindOf(elements[i]) != m::kCharacter) return false;
    const char16_t ch = m::Get(elements[i], m::character::kCharacter);
    if (!speech::IsDigit(ch)) return false;
    digits->push_back(ch);
  }
  return true;
}

// Every spoken fraction of two digit lines is in the numeric form, with the
// readers' texts in its lines, unless its denominator has no ordinal word
// (1000, 12000, 0000): then it is in the divided-by form, whose lines'
// digit runs CheckDigitRuns reads.
void CheckDigitFractions(Formula& formula) {
  for (Node fraction : formula.RecordsOfKind(m::kFraction)) {
    const Record* numerator =
        static_cast<const Record*>(m::Get(fraction, m::fraction::kNumerator));
    const Record* denominator =
        static_cast<const Record*>(m::Get(fraction, m::fraction::kDenominator));
    std::u16string top, bottom;
    if (!DigitsOfLine(numerator, &top) || !DigitsOfLine(denominator, &bottom)) {
      continue;
    }
    const bool spoken = formula.HasText(fraction) ||
                        formula.HasText(numerator) ||
                        formula.HasText(denominator);
    if (!spoken) continue;  // inside a structure that speech skips
    const std::string name = host::ToUtf8(top + u"/" + bottom);
    if (speech::HasOrdinalWord(bottom)) {
      speech::AppendCardinal(top);
      const std::u16string top_text = speech::Fragments().TakeJoined();
      speech::AppendOrdinal(bottom);
      const std::u16string bottom_text = speech::Fragments().TakeJoined();
      if (formula.HasText(fraction) || !formula.HasText(numerator) ||
          !formula.HasText(denominator) ||
          formula.TextOf(numerator) != top_text ||
          formula.TextOf(denominator) != bottom_text) {
        Fail("digit fraction", name + " not in the numeric form");
      }
    } else if (!formula.HasText(fraction) ||
               formula.TextOf(fraction) != u"Znaki\\di" ||
               formula.HasText(numerator) || formula.HasText(denominator) ||
               m::Get(numerator, m::common::kOrder) != 0 ||
               m::Get(fraction, m::fraction::kOwnText) != 1) {
      Fail("digit fraction", name + " not in the divided-by form");
    }
  }
}

void Measure(Node line) { speech::SpeakLine(line, speech::kMeasurePass); }
void Fill(Node line) { speech::SpeakLine(line, speech::kFillPass); }

// One speech run as the host makes it, with the checks after each pass.
// `through_exports` calls the module's exports instead of the walker.
Texts Speak(Formula& formula, Node root, const std::vector<Node>& grids,
            const Allowed& measure_allowed, bool through_exports) {
  formula.ResetSpeech();
  Image before = Take(formula, grids);
  if (through_exports) {
    PrepareSound(root);
  } else {
    Measure(root);
  }
  CheckList("measure pass");
  CheckChanges(formula, grids, before, &measure_allowed, false, "measure pass");
  formula.AllocateBuffers();
  before = Take(formula, grids);
  if (through_exports) {
    Sound(root);
  } else {
    Fill(root);
  }
  CheckList("fill pass");
  // The fill pass writes the same positions as the measure pass, and no
  // size: not one byte of a record changes.
  CheckChanges(formula, grids, before, nullptr, false, "fill pass");
  CheckProtocol(formula, "fill pass");
  return TextsOf(formula);
}

// FORMULA_FUZZER_PRINT=1 prints the texts of every input in reading
// order, to see what an input decodes to.
bool Printing() {
  static const bool printing = std::getenv("FORMULA_FUZZER_PRINT") != nullptr;
  return printing;
}

void Print(const Formula& formula, Record* root) {
  std::fprintf(stderr, "%zu records\n", formula.size());
  for (const host::ReadText& text : host::ReadInOrder(formula, root)) {
    std::fprintf(stderr, "  %s: %s\n", text.place.c_str(),
                 host::ToUtf8(text.text).c_str());
  }
}

}  // namespace

int FuzzOne(const uint8_t* data, std::size_t size) {
  Formula formula;
  Node root = Decoder(data, size, formula).Root();
  const std::vector<Node> grids = formula.RecordsOfKind(m::kGrid);

  Allowed order_allowed;
  order_allowed.Order(root);
  Image before = Take(formula, grids);
  order::OrderElement(root);
  CheckChanges(formula, grids, before, &order_allowed, true, "numbering");
  before = Take(formula, grids);
  OrderFormula(root);
  CheckChanges(formula, grids, before, nullptr, false, "numbering again");

  Allowed measure_allowed;
  measure_allowed.Speech(root);
  const Texts first = Speak(formula, root, grids, measure_allowed, false);
  const Image spoken = Take(formula, grids);
  const Texts second = Speak(formula, root, grids, measure_allowed, true);
  if (first != second) Fail("speaking again", "gave other texts");
  CheckDigitRuns(formula);
  CheckDigitFractions(formula);
  if (Printing()) Print(formula, root);
  Allowed buffers;
  buffers.Buffers(formula);
  CheckChanges(formula, grids, spoken, &buffers, false, "speaking again");
  return 0;
}

}  // namespace dutch::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return dutch::fuzz::FuzzOne(data, size);
}
