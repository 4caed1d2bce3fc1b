#include "host/formula.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <new>

namespace dutch::host {

namespace m = dutch::model;

Record::Record(int32_t kind, int serial) {
  Set(m::Field<int32_t>{kKindOffset}, kind);
  Set(m::Field<int32_t>{kSerialOffset}, static_cast<int32_t>(serial));
  for (uint32_t offset = kPatternStart; offset < kRecordSize; ++offset) {
    body_[offset - sizeof(void*)] = Pattern(serial, offset);
  }
}

unsigned char Record::Pattern(int serial, uint32_t offset) {
  return static_cast<unsigned char>(0xA5 ^ (offset * 29) ^ (serial * 113));
}

namespace {
// Records per block: small formulas get small blocks, large ones blocks of
// about a quarter megabyte, so that the last block's unused end stays small
// beside a long formula.
constexpr std::size_t kFirstRecordBlock = 16;
constexpr std::size_t kLargestRecordBlock = 1024;
// Entries per block of element arrays; a longer array gets a block of its
// own size.
constexpr std::size_t kArrayBlock = 4096;
}  // namespace

Record& RecordStore::emplace_back(int32_t kind, int serial) {
  if (blocks_.empty() || blocks_.back().count == blocks_.back().capacity) {
    const std::size_t capacity =
        blocks_.empty()
            ? kFirstRecordBlock
            : std::min(2 * blocks_.back().capacity, kLargestRecordBlock);
    Block block;
    block.storage = std::make_unique_for_overwrite<unsigned char[]>(
        capacity * sizeof(Record));
    block.records = reinterpret_cast<Record*>(block.storage.get());
    block.capacity = capacity;
    blocks_.push_back(std::move(block));
  }
  Block& block = blocks_.back();
  Record* record = new (block.records + block.count) Record(kind, serial);
  ++block.count;
  ++size_;
  return *record;
}

Formula::Node Formula::Make(int32_t kind) {
  Record& record = records_.emplace_back(kind, static_cast<int>(size()));
  // The host marks every text as not yet sized, with no buffer.
  record.Set(m::common::kTextBuffer, static_cast<char16_t*>(nullptr));
  record.Set(m::common::kTextSize, kUnsized);
  return &record;
}

m::Elements Formula::Array(std::vector<Node> elements) {
  // An empty array has no storage, as an empty vector has none: the module
  // must not read it.
  if (elements.empty()) return nullptr;
  if (array_left_ < elements.size()) {
    const std::size_t entries = std::max(kArrayBlock, elements.size());
    array_blocks_.push_back(std::make_unique<Node[]>(entries));
    array_next_ = array_blocks_.back().get();
    array_left_ = entries;
  }
  Node* array = array_next_;
  std::copy(elements.begin(), elements.end(), array);
  array_next_ += elements.size();
  array_left_ -= elements.size();
  return reinterpret_cast<m::Elements>(array);
}

int32_t* Formula::Positions(int32_t count, Node) {
  // Filled with a pattern the module never writes, so untouched entries show.
  std::vector<int32_t>& array =
      positions_.emplace_back(static_cast<std::size_t>(count), -7777);
  return array.data();
}

Formula::Node Formula::Character(char16_t ch, int32_t style) {
  Node node = Make(m::kCharacter);
  node->Set(m::character::kCharacter, ch);
  node->Set(m::character::kNumberStyle, style);
  return node;
}

Formula::Node Formula::Line(std::vector<Node> elements) {
  Node node = Make(m::kFormulaLine);
  node->Set(m::line::kCount, static_cast<int32_t>(elements.size()));
  node->Set(m::line::kElements, Array(std::move(elements)));
  return node;
}

Formula::Node Formula::Text(std::u16string_view characters, int32_t style) {
  std::vector<Node> elements;
  for (char16_t ch : characters) elements.push_back(Character(ch, style));
  return Line(std::move(elements));
}

Formula::Node Formula::Bracket(Node inner) {
  Node node = Make(m::kBracket);
  node->Set(m::bracket::kInner, static_cast<m::HostObject*>(inner));
  node->Set(m::bracket::kOpenBuffer, static_cast<char16_t*>(nullptr));
  node->Set(m::bracket::kCloseBuffer, static_cast<char16_t*>(nullptr));
  node->Set(m::bracket::kOpenSize, kUnsized);
  node->Set(m::bracket::kCloseSize, kUnsized);
  return node;
}

Formula::Node Formula::Fraction(Node numerator, Node denominator) {
  Node node = Make(m::kFraction);
  node->Set(m::fraction::kNumerator, static_cast<m::HostObject*>(numerator));
  node->Set(m::fraction::kDenominator,
            static_cast<m::HostObject*>(denominator));
  return node;
}

Formula::Node Formula::SingleLine(Node line) {
  Node node = Make(m::kSingleLine);
  node->Set(m::single_line::kLine, static_cast<m::HostObject*>(line));
  return node;
}

Formula::Node Formula::MultiLine(std::vector<Node> lines) {
  Node node = Make(m::kMultiLine);
  node->Set(m::multi_line::kCount, static_cast<int32_t>(lines.size()));
  node->Set(m::multi_line::kLines, Array(std::move(lines)));
  return node;
}

Formula::Node Formula::IndexedRoot(Node index, Node radicand) {
  Node node = Make(m::kIndexedRoot);
  node->Set(m::indexed_root::kIndex, static_cast<m::HostObject*>(index));
  node->Set(m::indexed_root::kRadicand, static_cast<m::HostObject*>(radicand));
  return node;
}

Formula::Node Formula::Power(Node exponent) {
  Node node = Make(m::kPower);
  node->Set(m::power::kExponent, static_cast<m::HostObject*>(exponent));
  return node;
}

Formula::Node Formula::SquareRoot(Node radicand) {
  Node node = Make(m::kSquareRoot);
  node->Set(m::square_root::kRadicand, static_cast<m::HostObject*>(radicand));
  return node;
}

Formula::Node Formula::Block(Node multi_line, int32_t kind) {
  Node node = Make(kind);
  // Both block kinds keep their MultiLineElement at the same offset.
  static_assert(m::block::kBlock.offset == m::block_variant::kBlock.offset);
  node->Set(m::block::kBlock, static_cast<m::HostObject*>(multi_line));
  return node;
}

Formula::Node Formula::Argument(std::vector<Node> elements) {
  Node inner = Line(elements);
  Node node = Bracket(inner);
  node->Set(m::line::kCount, static_cast<int32_t>(elements.size()));
  node->Set(m::line::kElements, Array(std::move(elements)));
  return node;
}

Formula::Node Formula::Function(Node name, Node argument) {
  Node node = Make(m::kFunction);
  node->Set(m::function::kName, static_cast<m::HostObject*>(name));
  node->Set(m::function::kArgument, static_cast<m::HostObject*>(argument));
  return node;
}

Formula::Node Formula::PrimedFunction(Node name, Node primes, Node argument) {
  Node node = Make(m::kPrimedFunction);
  node->Set(m::primed_function::kName, static_cast<m::HostObject*>(name));
  node->Set(m::primed_function::kPrimes, static_cast<m::HostObject*>(primes));
  node->Set(m::primed_function::kArgument,
            static_cast<m::HostObject*>(argument));
  return node;
}

Formula::Node Formula::Pair(Node first, Node second) {
  Node node = Make(m::kPair);
  node->Set(m::pair::kFirst, static_cast<m::HostObject*>(first));
  node->Set(m::pair::kSecond, static_cast<m::HostObject*>(second));
  return node;
}

Formula::Node Formula::Inert() { return Make(m::kInert); }

Formula::Node Formula::LineHolder(Node line) {
  Node node = Make(m::kLineHolder);
  node->Set(m::line_holder::kLine, static_cast<m::HostObject*>(line));
  return node;
}

Formula::Node Formula::Enclosure(Node inner) {
  Node node = Make(m::kEnclosure);
  node->Set(m::enclosure::kInner, static_cast<m::HostObject*>(inner));
  return node;
}

Formula::Node Formula::BasedFunction(Node power, Node base, Node argument) {
  Node node = Make(m::kBasedFunction);
  node->Set(m::based_function::kPower, static_cast<m::HostObject*>(power));
  node->Set(m::based_function::kBase, static_cast<m::HostObject*>(base));
  node->Set(m::based_function::kArgument,
            static_cast<m::HostObject*>(argument));
  return node;
}

Formula::Node Formula::BracketedFunction(int32_t kind, Node power,
                                         Node argument) {
  Node node = Make(kind);
  node->Set(m::bracketed_function::kPower, static_cast<m::HostObject*>(power));
  node->Set(m::bracketed_function::kArgument,
            static_cast<m::HostObject*>(argument));
  return node;
}

Formula::Node Formula::LineFunction(int32_t kind, Node power, Node argument) {
  Node node = Make(kind);
  node->Set(m::line_function::kPower, static_cast<m::HostObject*>(power));
  node->Set(m::line_function::kArgument, static_cast<m::HostObject*>(argument));
  return node;
}

Formula::Node Formula::TwoLine(Node first, Node second) {
  Node node = Make(m::kTwoLine);
  node->Set(m::two_line::kFirst, static_cast<m::HostObject*>(first));
  node->Set(m::two_line::kSecond, static_cast<m::HostObject*>(second));
  return node;
}

Formula::Node Formula::ThreeLine(Node first, Node second, Node third) {
  Node node = Make(m::kThreeLine);
  node->Set(m::three_line::kFirst, static_cast<m::HostObject*>(first));
  node->Set(m::three_line::kSecond, static_cast<m::HostObject*>(second));
  node->Set(m::three_line::kThird, static_cast<m::HostObject*>(third));
  return node;
}

Formula::Node Formula::LinePair(Node first, Node second) {
  Node node = Make(m::kLinePair);
  node->Set(m::line_pair::kFirst, static_cast<m::HostObject*>(first));
  node->Set(m::line_pair::kSecond, static_cast<m::HostObject*>(second));
  return node;
}

namespace {
void FillGrid(Record* node, const m::GridLayout& layout, int32_t rows,
              int32_t columns, m::Elements cells, int32_t* row_positions,
              int32_t* column_positions) {
  node->Set(layout.rows, rows);
  node->Set(layout.columns, columns);
  node->Set(layout.cells, cells);
  node->Set(layout.row_positions, row_positions);
  node->Set(layout.column_positions, column_positions);
}
}  // namespace

Formula::Node Formula::Grid(int32_t rows, int32_t columns,
                            std::vector<Node> cells) {
  Node node = Make(m::kGrid);
  cells.resize(static_cast<std::size_t>(rows) * columns, nullptr);
  // Row positions first: grid_positions_ finds the two arrays by the order
  // in which they were made, and function arguments have no fixed order.
  int32_t* row_positions = Positions(rows + 1, node);
  int32_t* column_positions = Positions(columns + 1, node);
  FillGrid(node, m::kGridElement, rows, columns, Array(std::move(cells)),
           row_positions, column_positions);
  grid_positions_[node] = {static_cast<int>(positions_.size()) - 2,
                           static_cast<int>(positions_.size()) - 1};
  return node;
}

Formula::Node Formula::Other(int32_t kind) { return Make(kind); }

Formula::Node Formula::Table(int32_t rows, int32_t columns,
                             std::vector<Node> cells) {
  Node grid = Make(-1);  // the TableGrid is never asked its kind
  cells.resize(static_cast<std::size_t>(rows) * columns, nullptr);
  // Row positions first: grid_positions_ finds the two arrays by the order
  // in which they were made, and function arguments have no fixed order.
  int32_t* row_positions = Positions(rows + 1, grid);
  int32_t* column_positions = Positions(columns + 1, grid);
  FillGrid(grid, m::kTableGrid, rows, columns, Array(std::move(cells)),
           row_positions, column_positions);
  grid_positions_[grid] = {static_cast<int>(positions_.size()) - 2,
                           static_cast<int>(positions_.size()) - 1};
  Node table = Make(-1);
  table->Set(m::table::kParts, Array({grid}));
  table_grids_[table] = grid;
  return table;
}

Formula::Node Formula::Axis(std::vector<Node> parts) {
  Node node = Make(-1);
  node->Set(m::axis::kCount, static_cast<int32_t>(parts.size()));
  node->Set(m::axis::kParts, Array(std::move(parts)));
  return node;
}

Formula::Node Formula::Graph(std::vector<Node> parts) {
  Node node = Make(-1);
  node->Set(m::graph::kParts, Array(std::move(parts)));
  return node;
}

Formula::Node Formula::CommentEntry(int32_t order, std::vector<Node> parts) {
  Node node = Make(-1);
  node->Set(m::common::kOrder, order);
  node->Set(m::comment::kCount, static_cast<int32_t>(parts.size()));
  node->Set(m::comment::kParts, Array(std::move(parts)));
  return node;
}

Formula::Node Formula::TableGridOf(Node table) const {
  return table_grids_.at(table);
}

const std::vector<int32_t>& Formula::RowPositions(Node grid) const {
  return positions_[grid_positions_.at(grid).first];
}

const std::vector<int32_t>& Formula::ColumnPositions(Node grid) const {
  return positions_[grid_positions_.at(grid).second];
}

std::vector<Formula::Node> Formula::RecordsOfKind(int32_t kind) {
  std::vector<Node> found;
  for (Record& record : records_) {
    if (record.kind() == kind) found.push_back(&record);
  }
  return found;
}

// --- Speech ---

namespace {
struct TextFields {
  m::Field<char16_t*> buffer;
  m::Field<int32_t> size;
};
constexpr TextFields kOwnFields{m::common::kTextBuffer, m::common::kTextSize};
constexpr TextFields kOpenFields{m::bracket::kOpenBuffer,
                                 m::bracket::kOpenSize};
constexpr TextFields kCloseFields{m::bracket::kCloseBuffer,
                                  m::bracket::kCloseSize};

const TextFields& FieldsOf(Slot slot) {
  switch (slot) {
    case Slot::kOpen:
      return kOpenFields;
    case Slot::kClose:
      return kCloseFields;
    default:
      return kOwnFields;
  }
}

// The bracket slots exist on brackets and on function arguments, which are
// brackets too.
template <typename F>
void ForEachSlot(Record& record, F&& visit) {
  visit(Slot::kOwn, kOwnFields);
  if (record.kind() == m::kBracket) {
    visit(Slot::kOpen, kOpenFields);
    visit(Slot::kClose, kCloseFields);
  }
}
}  // namespace

void Formula::ResetSpeech() {
  buffers_.clear();
  arena_.clear();
  for (Record& record : records_) {
    ForEachSlot(record, [&](Slot, const TextFields& fields) {
      record.Set(fields.buffer, static_cast<char16_t*>(nullptr));
      record.Set(fields.size, kUnsized);
    });
  }
}

void Formula::AllocateBuffers() {
  // Buffers of an earlier call are given up: an object that is no longer
  // sized must not keep a pointer into them.
  for (const Buffer& buffer : buffers_) {
    const TextFields& fields = FieldsOf(buffer.slot);
    if (buffer.record->Get(fields.size) == kUnsized) {
      buffer.record->Set(fields.buffer, static_cast<char16_t*>(nullptr));
    }
  }
  buffers_.clear();
  // First every sized text and the arena's length, then the arena in one
  // block, then each buffer carved from it in the same order.
  uint64_t characters = kGuardLength;
  for (Record& record : records_) {
    ForEachSlot(record, [&](Slot slot, const TextFields& fields) {
      const int32_t size = record.Get(fields.size);
      if (size == kUnsized) return;
      // A size below 1 is a fault the checks report; one of kMaxTextSize
      // or more is refused (RefusedTexts).
      const bool given = size > 0 && size < kMaxTextSize;
      buffers_.push_back({&record, slot, size, given ? 0 : kNoStorage});
      if (given) characters += static_cast<uint64_t>(size) + kGuardLength;
    });
  }
  if (characters > std::numeric_limits<std::size_t>::max() / 2) {
    throw std::bad_alloc();
  }
  std::vector<char16_t> arena(static_cast<std::size_t>(characters), kGuard);
  std::size_t next = kGuardLength;
  for (Buffer& buffer : buffers_) {
    if (buffer.start == kNoStorage) continue;
    buffer.start = next;
    next += static_cast<std::size_t>(buffer.size) + kGuardLength;
    buffer.record->Set(FieldsOf(buffer.slot).buffer,
                       arena.data() + buffer.start);
  }
  arena_ = std::move(arena);
}

const Formula::Buffer* Formula::FindBuffer(const Record* record,
                                           Slot slot) const {
  if (record == nullptr) return nullptr;
  // buffers_ runs in building order, which is serial order, then by slot.
  const int serial = record->serial();
  auto found = std::lower_bound(
      buffers_.begin(), buffers_.end(), std::pair(serial, slot),
      [](const Buffer& buffer, const std::pair<int, Slot>& key) {
        return std::pair(buffer.record->serial(), buffer.slot) < key;
      });
  if (found == buffers_.end() || found->record != record ||
      found->slot != slot) {
    return nullptr;
  }
  return &*found;
}

bool Formula::HasText(const Record* record, Slot slot) const {
  return FindBuffer(record, slot) != nullptr;
}

std::u16string Formula::TextOf(const Record* record, Slot slot) const {
  return std::u16string(TextViewOf(record, slot));
}

std::u16string_view Formula::TextViewOf(const Record* record, Slot slot) const {
  const Buffer* buffer = FindBuffer(record, slot);
  if (buffer == nullptr || buffer->start == kNoStorage) return u"";
  const std::u16string_view storage(
      arena_.data() + buffer->start,
      static_cast<std::size_t>(buffer->size) + kGuardLength);
  std::size_t end = storage.find(u'\0');
  if (end == std::u16string_view::npos) end = buffer->size;
  return storage.substr(0, end);
}

namespace {

std::string PlaceOfBuffer(const Record* record, Slot slot) {
  return "record " + std::to_string(record->serial()) + " (kind " +
         std::to_string(record->kind()) + ") slot " +
         std::to_string(static_cast<int>(slot));
}

}  // namespace

std::vector<std::string> Formula::RefusedTexts() const {
  std::vector<std::string> refused;
  for (const Buffer& buffer : buffers_) {
    if (buffer.size >= kMaxTextSize) {
      refused.push_back(PlaceOfBuffer(buffer.record, buffer.slot) + ": " +
                        std::to_string(buffer.size) + " characters");
    }
  }
  return refused;
}

std::vector<std::string> Formula::ProtocolFaults() const {
  std::vector<std::string> faults;
  for (std::size_t i = 0; i < arena_.size() && i < kGuardLength; ++i) {
    if (arena_[i] != kGuard) {
      faults.push_back("written before the first text buffer");
      break;
    }
  }
  for (const Buffer& buffer : buffers_) {
    if (buffer.size >= kMaxTextSize) continue;  // refused, not a fault
    std::string where = PlaceOfBuffer(buffer.record, buffer.slot);
    if (buffer.size < 1 || buffer.start == kNoStorage) {
      faults.push_back(where + ": size " + std::to_string(buffer.size));
      continue;
    }
    const std::size_t size = static_cast<std::size_t>(buffer.size);
    const std::u16string_view storage(arena_.data() + buffer.start,
                                      size + kGuardLength);
    if (storage[size - 1] != u'\0') {
      faults.push_back(where + ": no terminator at size - 1");
    }
    for (std::size_t i = 0; i + 1 < size; ++i) {
      if (storage[i] == u'\0' || storage[i] == kGuard) {
        faults.push_back(where + ": text shorter than its size");
        break;
      }
    }
    for (std::size_t i = size; i < storage.size(); ++i) {
      if (storage[i] != kGuard) {
        faults.push_back(where + ": written past the end of its buffer");
        break;
      }
    }
  }
  return faults;
}

// --- Snapshots ---

Formula::Snapshot Formula::Take() const {
  Snapshot snapshot;
  snapshot.records.reserve(records_.size());
  for (const Record& record : records_) {
    snapshot.records.emplace_back(record.bytes() + sizeof(void*),
                                  record.bytes() + kRecordSize);
  }
  for (const std::vector<int32_t>& array : positions_) {
    snapshot.positions.push_back(array);
  }
  return snapshot;
}

std::vector<Change> Formula::ChangesSince(const Snapshot& before) const {
  std::vector<Change> changes;
  std::size_t r = 0;
  for (const Record& record : records_) {
    if (r == before.records.size()) break;
    const unsigned char* now = record.bytes() + sizeof(void*);
    const std::vector<unsigned char>& then = before.records[r++];
    for (uint32_t i = 0; i < then.size(); ++i) {
      if (now[i] != then[i]) {
        changes.push_back({&record, i + static_cast<uint32_t>(sizeof(void*))});
      }
    }
  }
  for (std::size_t a = 0; a < positions_.size() && a < before.positions.size();
       ++a) {
    for (std::size_t i = 0; i < positions_[a].size(); ++i) {
      if (positions_[a][i] != before.positions[a][i]) {
        changes.push_back(
            {nullptr, static_cast<uint32_t>(i), static_cast<int>(a)});
      }
    }
  }
  return changes;
}

// --- Reading order ---

namespace {

struct Part {
  int32_t position;
  Record* child;  // null: a text of the container itself
  Slot slot;
};

Record* AsRecord(m::HostObject* object) { return static_cast<Record*>(object); }

void AddChild(std::vector<Part>& parts, m::HostObject* child) {
  Record* record = AsRecord(child);
  parts.push_back({record->Get(m::common::kOrder), record, Slot::kOwn});
}

// The parts of `record` with the positions the module wrote, by kind.
std::vector<Part> PartsOf(Record* record) {
  std::vector<Part> parts;
  auto own = [&](m::Field<int32_t> field) {
    parts.push_back({record->Get(field), nullptr, Slot::kOwn});
  };
  auto child = [&](m::Field<m::HostObject*> field) {
    AddChild(parts, record->Get(field));
  };
  auto array = [&](m::Field<m::Elements> elements, m::Field<int32_t> count) {
    m::Elements items = record->Get(elements);
    parts.reserve(parts.size() + std::max(record->Get(count), 0));
    for (int32_t i = 0; i < record->Get(count); ++i) AddChild(parts, items[i]);
  };
  switch (record->kind()) {
    case m::kFormulaLine:
      own(m::line::kOwnText);
      array(m::line::kElements, m::line::kCount);
      break;
    case m::kCharacter:
      own(m::common::kOrder);  // a leaf: its text stands alone
      break;
    case m::kBracket:
      parts.push_back(
          {record->Get(m::bracket::kOpenPosition), nullptr, Slot::kOpen});
      child(m::bracket::kInner);
      parts.push_back(
          {record->Get(m::bracket::kClosePosition), nullptr, Slot::kClose});
      break;
    case m::kFraction:
      own(m::fraction::kOwnText);
      child(m::fraction::kNumerator);
      child(m::fraction::kDenominator);
      break;
    case m::kSingleLine:
      child(m::single_line::kLine);
      break;
    case m::kMultiLine:
      array(m::multi_line::kLines, m::multi_line::kCount);
      break;
    case m::kIndexedRoot:
      own(m::indexed_root::kOwnText);
      child(m::indexed_root::kIndex);
      child(m::indexed_root::kRadicand);
      break;
    case m::kPower:
      own(m::power::kOwnText);
      child(m::power::kExponent);
      break;
    case m::kSquareRoot:
      own(m::square_root::kOwnText);
      child(m::square_root::kRadicand);
      break;
    case m::kFunction:
      child(m::function::kName);
      child(m::function::kArgument);
      break;
    case m::kPrimedFunction:
      child(m::primed_function::kName);
      child(m::primed_function::kPrimes);
      child(m::primed_function::kArgument);
      break;
    default:
      break;  // spoken kinds only: nothing else carries a text
  }
  std::stable_sort(
      parts.begin(), parts.end(),
      [](const Part& a, const Part& b) { return a.position < b.position; });
  return parts;
}

void Read(const Formula& formula, Record* record, const std::string& place,
          std::vector<ReadText>& out, int depth) {
  if (depth > 100000) return;
  for (const Part& part : PartsOf(record)) {
    if (part.child == nullptr) {
      if (formula.HasText(record, part.slot)) {
        out.push_back(
            {place, record, part.slot, formula.TextViewOf(record, part.slot)});
      }
      continue;
    }
    std::string child_place = place.empty()
                                  ? std::to_string(part.position)
                                  : place + "." + std::to_string(part.position);
    if (part.child->kind() == m::kCharacter) {
      if (formula.HasText(part.child)) {
        out.push_back({child_place, part.child, Slot::kOwn,
                       formula.TextViewOf(part.child)});
      }
      continue;
    }
    Read(formula, part.child, child_place, out, depth + 1);
  }
}

}  // namespace

std::vector<ReadText> ReadInOrder(const Formula& formula, Record* root) {
  std::vector<ReadText> out;
  out.reserve(formula.TextCount());
  Read(formula, root, "", out, 0);
  return out;
}

std::vector<std::u16string> SplitFragments(std::u16string_view text) {
  std::vector<std::u16string> fragments;
  if (text.empty()) return fragments;
  std::size_t start = 0;
  while (true) {
    std::size_t comma = text.find(u',', start);
    if (comma == std::u16string_view::npos) {
      fragments.emplace_back(text.substr(start));
      break;
    }
    fragments.emplace_back(text.substr(start, comma - start));
    start = comma + 1;
  }
  return fragments;
}

}  // namespace dutch::host
