// Host records built as the host builds them, at their exact byte offsets.
//
// A Formula owns every record, element array, position array and text
// buffer it hands out. Every byte of a record that the module may not write
// holds a known pattern, so a test can prove that a call wrote only the
// fields it owns; text buffers carry guard characters behind their end.
#ifndef HOST_FORMULA_H_
#define HOST_FORMULA_H_

#include <cstddef>
#include <cstdint>
#include <deque>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "host/utf8.h"
#include "model/host_records.h"

namespace dutch::host {

// Bytes of every record, from its virtual-table pointer on: the end of the
// largest layout, and not a byte more, since a formula costs a record a
// character.
inline constexpr uint32_t kRecordSize = 268;
static_assert(kRecordSize >= model::kLargestRecordEnd);
// Bytes 4 to 35 are the host's own: no field of the module lies there. The
// test host keeps each record's kind and serial at the front, beside the
// virtual-table pointer that every GetKind call reads anyway, so that asking
// a kind touches no other cache line. Both are set once and never change, so
// a snapshot of the record covers them like the pattern behind them.
inline constexpr uint32_t kKindOffset = 4;
inline constexpr uint32_t kSerialOffset = 8;
// Where the pattern starts; every field of the module lies at or behind it.
inline constexpr uint32_t kPatternStart = 12;
static_assert(kPatternStart <= model::common::kTextBuffer.offset);
// What a text size holds until the module writes it: no text yields 0.
inline constexpr int32_t kUnsized = 0;
// Guard characters behind every text buffer.
inline constexpr int kGuardLength = 4;
inline constexpr char16_t kGuard = 0xFDFD;

// A host object: slot 0 of its table unused, slot 1 answering its kind.
// Every byte behind the table pointer lies at its offset, with no member
// that the compiler might place elsewhere.
class Record final : public model::HostObject {
 public:
  explicit Record(int32_t kind, int serial);
  void UnusedSlot() override {}
  int32_t GetKind() override { return kind(); }

  int32_t kind() const { return Get(model::Field<int32_t>{kKindOffset}); }
  int serial() const { return Get(model::Field<int32_t>{kSerialOffset}); }
  unsigned char* bytes() { return reinterpret_cast<unsigned char*>(this); }
  const unsigned char* bytes() const {
    return reinterpret_cast<const unsigned char*>(this);
  }
  template <typename T>
  T Get(model::Field<T> field) const {
    return model::Get(this, field);
  }
  template <typename T>
  void Set(model::Field<T> field, T value) {
    model::Set(this, field, value);
  }

  // The pattern byte at `offset` of the record with `serial`.
  static unsigned char Pattern(int serial, uint32_t offset);

 private:
  unsigned char body_[kRecordSize - sizeof(void*)];
};
static_assert(sizeof(Record) == kRecordSize);
static_assert(std::is_trivially_destructible_v<Record>);

// The records of a Formula in the order they were made. They lie back to
// back in blocks that never move, so that a record's address stays valid
// and a walk in building order reads memory in order.
class RecordStore {
 public:
  template <typename R>
  class Iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = Record;
    using difference_type = std::ptrdiff_t;
    using pointer = R*;
    using reference = R&;

    Iterator() = default;
    R& operator*() const { return *at_; }
    R* operator->() const { return at_; }
    Iterator& operator++() {
      if (++at_ == block_end_ && block_ + 1 < store_->blocks_.size()) {
        ++block_;
        at_ = store_->blocks_[block_].records;
        block_end_ = at_ + store_->blocks_[block_].count;
      }
      return *this;
    }
    Iterator operator++(int) {
      Iterator before = *this;
      ++*this;
      return before;
    }
    friend bool operator==(const Iterator& a, const Iterator& b) {
      return a.at_ == b.at_;
    }

   private:
    friend class RecordStore;
    Iterator(const RecordStore* store, std::size_t block, R* at, R* block_end)
        : store_(store), block_(block), at_(at), block_end_(block_end) {}
    const RecordStore* store_ = nullptr;
    std::size_t block_ = 0;
    R* at_ = nullptr;
    R* block_end_ = nullptr;
  };
  using iterator = Iterator<Record>;
  using const_iterator = Iterator<const Record>;

  RecordStore() = default;
  RecordStore(const RecordStore&) = delete;
  RecordStore& operator=(const RecordStore&) = delete;

  Record& emplace_back(int32_t kind, int serial);
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

  iterator begin() { return Begin<Record>(); }
  iterator end() { return End<Record>(); }
  const_iterator begin() const { return Begin<const Record>(); }
  const_iterator end() const { return End<const Record>(); }

 private:
  struct Block {
    std::unique_ptr<unsigned char[]> storage;  // capacity records' bytes
    Record* records = nullptr;
    std::size_t count = 0;
    std::size_t capacity = 0;
  };
  template <typename R>
  Iterator<R> Begin() const {
    if (blocks_.empty()) return {};
    const Block& first = blocks_.front();
    return {this, 0, first.records, first.records + first.count};
  }
  template <typename R>
  Iterator<R> End() const {
    if (blocks_.empty()) return {};
    const Block& last = blocks_.back();
    return {this, blocks_.size() - 1, last.records + last.count,
            last.records + last.count};
  }

  std::vector<Block> blocks_;
  std::size_t size_ = 0;
};

// Where a text goes: an object's own text, or a bracket's two texts.
enum class Slot { kOwn, kOpen, kClose };

// One byte range that a call changed.
struct Change {
  const Record* record;  // null for a position array
  uint32_t offset;
  int array = -1;  // index of the position array, for those
};

class Formula {
 public:
  using Node = Record*;
  Formula() = default;
  Formula(const Formula&) = delete;
  Formula& operator=(const Formula&) = delete;

  // --- Builders. Every pointer returned lives as long as the Formula. ---
  Node Character(char16_t ch, int32_t style = 0);
  Node Line(std::vector<Node> elements);
  // A line of CharacterElements, one per UTF-16 code unit.
  Node Text(std::u16string_view characters, int32_t style = 0);
  Node Bracket(Node inner);
  Node Fraction(Node numerator, Node denominator);
  Node SingleLine(Node line);
  Node MultiLine(std::vector<Node> lines);
  Node IndexedRoot(Node index, Node radicand);
  Node Power(Node exponent);
  Node SquareRoot(Node radicand);
  Node Block(Node multi_line, int32_t kind = model::kBlock);
  // An argument that answers as a FormulaLine (elements at 64 and 68) and
  // as a BracketElement (inner line at 156, positions at 180 to 188).
  Node Argument(std::vector<Node> elements);
  Node Function(Node name, Node argument);
  Node PrimedFunction(Node name, Node primes, Node argument);
  Node Pair(Node first, Node second);
  Node Inert();
  Node LineHolder(Node line);
  Node Enclosure(Node inner);
  Node BasedFunction(Node power, Node base, Node argument);
  Node BracketedFunction(int32_t kind, Node power, Node argument);
  Node LineFunction(int32_t kind, Node power, Node argument);
  Node TwoLine(Node first, Node second);
  Node ThreeLine(Node first, Node second, Node third);
  Node LinePair(Node first, Node second);
  // `cells` row after row, rows x columns entries; null for an empty cell.
  Node Grid(int32_t rows, int32_t columns, std::vector<Node> cells);
  // A record of any kind with no fields set (kinds without a record).
  Node Other(int32_t kind);
  // Containers of the other reading-order exports.
  Node Table(int32_t rows, int32_t columns, std::vector<Node> cells);
  Node Axis(std::vector<Node> parts);
  Node Graph(std::vector<Node> parts);
  Node CommentEntry(int32_t order, std::vector<Node> parts);
  // The TableGrid of a Table made by Table().
  Node TableGridOf(Node table) const;
  // Position arrays of a grid (GridElement or TableGrid).
  const std::vector<int32_t>& RowPositions(Node grid) const;
  const std::vector<int32_t>& ColumnPositions(Node grid) const;

  // --- Speech, as the host runs it. ---
  // Sets every text size to kUnsized, runs the measure pass, gives every
  // sized object a buffer of exactly that size plus guards, runs the fill
  // pass. `measure` and `fill` are the module's two exports.
  template <typename Measure, typename Fill>
  void Speak(Node line, Measure measure, Fill fill) {
    ResetSpeech();
    measure(line);
    AllocateBuffers();
    fill(line);
  }
  void ResetSpeech();
  void AllocateBuffers();

  // The text the fill pass copied for `slot` of `record`, if it was sized.
  bool HasText(const Record* record, Slot slot = Slot::kOwn) const;
  std::u16string TextOf(const Record* record, Slot slot = Slot::kOwn) const;
  // The same text where it lies, in the buffer the fill pass wrote: valid
  // until the next Speak or ResetSpeech.
  std::u16string_view TextViewOf(const Record* record,
                                 Slot slot = Slot::kOwn) const;
  // Every protocol fault of the last Speak, empty when there is none: a
  // size without a full text and terminator, a write past a buffer's end, a
  // buffer written whose size was not given, a size below 1.
  std::vector<std::string> ProtocolFaults() const;
  // The texts of the last Speak whose size this host does not give a buffer
  // (kMaxTextSize characters or more): the host's limit, not a fault of the
  // module. "record 3 (kind 0) slot 0: 70000000 characters" each.
  std::vector<std::string> RefusedTexts() const;
  static constexpr int32_t kMaxTextSize = 1 << 26;

  // --- Byte-exact checks. ---
  struct Snapshot {
    std::vector<std::vector<unsigned char>> records;
    std::vector<std::vector<int32_t>> positions;
  };
  Snapshot Take() const;
  // Every byte (of records and position arrays) that differs from `before`.
  std::vector<Change> ChangesSince(const Snapshot& before) const;

  const RecordStore& records() const { return records_; }
  std::size_t size() const { return records_.size(); }
  // Texts sized by the last Speak: as many as ReadInOrder can find.
  std::size_t TextCount() const { return buffers_.size(); }
  std::vector<Node> RecordsOfKind(int32_t kind);

 private:
  Node Make(int32_t kind);
  model::Elements Array(std::vector<Node> elements);
  int32_t* Positions(int32_t count, Node owner);

  // One text buffer: `size` characters and the guards behind them, from
  // `start` in the arena; kNoStorage for a size the host cannot give.
  static constexpr std::size_t kNoStorage = static_cast<std::size_t>(-1);
  struct Buffer {
    Record* record;
    Slot slot;
    int32_t size;
    std::size_t start;
  };
  const Buffer* FindBuffer(const Record* record, Slot slot) const;

  RecordStore records_;
  // Element arrays, carved in building order from blocks that never move.
  std::vector<std::unique_ptr<Node[]>> array_blocks_;
  Node* array_next_ = nullptr;
  std::size_t array_left_ = 0;
  std::deque<std::vector<int32_t>> positions_;
  std::map<const Record*, std::pair<int, int>> grid_positions_;  // rows, cols
  // Every text buffer with its guards, back to back in the order they were
  // given (records in building order, then slots), behind a leading run of
  // guards of its own.
  std::vector<char16_t> arena_;
  std::vector<Buffer> buffers_;  // in that order
  std::map<const Record*, Node> table_grids_;
};

// Texts of a formula in the order the host reads them, by the positions the
// module wrote: a container's own text, then its parts by position.
struct ReadText {
  std::string place;  // e.g. "3.1" for part 1 of part 3
  const Record* record;
  Slot slot;
  // In the formula's text buffer (TextViewOf), not copied: a long formula
  // holds its texts once.
  std::u16string_view text;
};

// Reads the spoken texts of `root` (numbered and spoken) in reading order;
// they are valid until `formula` speaks again.
std::vector<ReadText> ReadInOrder(const Formula& formula, Record* root);

// The fragments of a speech text, split at ",".
std::vector<std::u16string> SplitFragments(std::u16string_view text);

}  // namespace dutch::host

#endif  // HOST_FORMULA_H_
