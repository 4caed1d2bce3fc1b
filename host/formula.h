// Host records built as the host builds them, at their exact byte offsets.
//
// A Formula owns every record, element array, position array and text
// buffer it hands out. Every byte of a record that the module may not write
// holds a known pattern, so a test can prove that a call wrote only the
// fields it owns; text buffers carry guard characters behind their end.
#ifndef HOST_FORMULA_H_
#define HOST_FORMULA_H_

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/host_records.h"

namespace dutch::host {

// Bytes of every record, from its virtual-table pointer on.
inline constexpr uint32_t kRecordSize = 272;
static_assert(kRecordSize >= model::kLargestRecordEnd);
// What a text size holds until the module writes it: no text yields 0.
inline constexpr int32_t kUnsized = 0;
// Guard characters behind every text buffer.
inline constexpr int kGuardLength = 4;
inline constexpr char16_t kGuard = 0xFDFD;

// A host object: slot 0 of its table unused, slot 1 answering its kind.
class Record final : public model::HostObject {
 public:
  explicit Record(int32_t kind, int serial);
  void UnusedSlot() override {}
  int32_t GetKind() override { return kind_; }

  int32_t kind() const { return kind_; }
  int serial() const { return serial_; }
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
  int32_t kind_;
  int serial_;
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
  // Every protocol fault of the last Speak, empty when there is none: a
  // size without a full text and terminator, a write past a buffer's end, a
  // buffer written whose size was not given.
  std::vector<std::string> ProtocolFaults() const;

  // --- Byte-exact checks. ---
  struct Snapshot {
    std::vector<std::vector<unsigned char>> records;
    std::vector<std::vector<int32_t>> positions;
  };
  Snapshot Take() const;
  // Every byte (of records and position arrays) that differs from `before`.
  std::vector<Change> ChangesSince(const Snapshot& before) const;

  const std::deque<Record>& records() const { return records_; }
  std::size_t size() const { return records_.size(); }
  std::vector<Node> RecordsOfKind(int32_t kind);

 private:
  Node Make(int32_t kind);
  model::Elements Array(std::vector<Node> elements);
  int32_t* Positions(int32_t count, Node owner);

  struct Buffer {
    std::u16string storage;  // size chars + guards
    int32_t size = 0;
  };
  std::deque<Record> records_;
  std::deque<std::vector<Node>> arrays_;
  std::deque<std::vector<int32_t>> positions_;
  std::map<const Record*, std::pair<int, int>> grid_positions_;  // rows, cols
  std::map<std::pair<const Record*, Slot>, std::unique_ptr<Buffer>> buffers_;
  std::map<const Record*, Node> table_grids_;
};

// Texts of a formula in the order the host reads them, by the positions the
// module wrote: a container's own text, then its parts by position.
struct ReadText {
  std::string place;  // e.g. "3.1" for part 1 of part 3
  const Record* record;
  Slot slot;
  std::u16string text;
};

// Reads the spoken texts of `root` (numbered and spoken) in reading order.
std::vector<ReadText> ReadInOrder(const Formula& formula, Record* root);

// The fragments of a speech text, split at ",".
std::vector<std::u16string> SplitFragments(std::u16string_view text);

// UTF-16 to UTF-8 and back, for messages and tools.
std::string ToUtf8(std::u16string_view text);
std::u16string FromUtf8(std::string_view text);

}  // namespace dutch::host

#endif  // HOST_FORMULA_H_
