// A formula to number, with what the numbering must write into it.
//
// A Scene holds a test host Formula and a list of expected writes. Probes,
// leaf elements that report each time the module asks their kind, show in
// which order children are numbered and let each expectation be checked at
// the moment a given child is reached: this is how the tests see that a rule
// writes its positions before it enters its children. After the call every
// byte that changed must lie in an expected field.
#ifndef TESTS_ORDER_SCENE_H_
#define TESTS_ORDER_SCENE_H_

#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "host/formula.h"
#include "model/host_records.h"

namespace dutch::order_testing {

namespace m = dutch::model;
using Node = host::Formula::Node;

class Scene;

// A leaf (kind 10) that tells its scene when its kind is asked. Its bytes
// lie where a record's do, so its order field is at the usual offset.
class Probe final : public m::HostObject {
 public:
  Probe(std::string name, Scene* scene)
      : name_(std::move(name)), scene_(scene) {
    std::memset(body_, 0xEE, sizeof(body_));
  }
  void UnusedSlot() override {}
  int32_t GetKind() override;
  const std::string& name() const { return name_; }

 private:
  unsigned char body_[host::kRecordSize - sizeof(void*)];  // first: offsets
  std::string name_;
  Scene* scene_;
};

class Scene {
 public:
  host::Formula f;

  // --- Building ---
  m::HostObject* NewProbe(const std::string& name) {
    return &probes_.emplace_back(name, this);
  }
  // A FormulaLine of any host objects, probes included.
  Node LineOf(std::vector<m::HostObject*> elements) {
    Node line = f.Other(m::kFormulaLine);
    std::vector<m::HostObject*>& array =
        arrays_.emplace_back(std::move(elements));
    line->Set(m::line::kCount, static_cast<int32_t>(array.size()));
    line->Set(m::line::kElements, array.data());
    return line;
  }
  // A line holding probe `name`, expected to be numbered as a line: own
  // text 0 and the probe's order 1, both written before the probe is asked.
  Node ProbeLine(const std::string& name) {
    m::HostObject* probe = NewProbe(name);
    Node line = LineOf({probe});
    Expect(line, m::line::kOwnText, 0, name);
    Expect(probe, m::common::kOrder, 1, name);
    return line;
  }
  // A record of `kind` that is expected to be numbered by the bracket rule
  // all the same, around a probe line named `name`.
  Node BracketLike(const std::string& name, int32_t kind = 4) {
    Node inner = ProbeLine(name);
    Node node = f.Other(kind);
    node->Set(m::bracket::kInner, static_cast<m::HostObject*>(inner));
    Expect(node, m::bracket::kOwnText, 0, name);
    Expect(node, m::bracket::kOpenPosition, 1, name);
    Expect(inner, m::common::kOrder, 2, name);
    Expect(node, m::bracket::kClosePosition, 3, name);
    return node;
  }
  // As BracketLike, for the power rule.
  Node PowerLike(const std::string& name, int32_t kind = 4) {
    Node exponent = ProbeLine(name);
    Node node = f.Other(kind);
    node->Set(m::power::kExponent, static_cast<m::HostObject*>(exponent));
    Expect(node, m::power::kOwnText, 0, name);
    Expect(exponent, m::common::kOrder, 1, name);
    return node;
  }
  // A FormulaLine record (kind 9) to be numbered by the multi-line rule,
  // whose lines sit where a MultiLineElement keeps them: own text at 84
  // (not a line's 80), each probe line numbered in turn.
  Node MultiLineLike(const std::vector<std::string>& names) {
    std::vector<m::HostObject*> lines;
    for (const std::string& name : names) lines.push_back(ProbeLine(name));
    Node node = LineOf(lines);
    Expect(node, m::multi_line::kOwnText, 0, names.front());
    InTurn(lines, names, 1);
    return node;
  }
  // A grid whose position arrays the scene watches.
  Node Grid(int32_t rows, int32_t columns, std::vector<Node> cells) {
    return grids_.emplace_back(f.Grid(rows, columns, std::move(cells)));
  }
  Node Table(int32_t rows, int32_t columns, std::vector<Node> cells) {
    Node table = f.Table(rows, columns, std::move(cells));
    grids_.push_back(f.TableGridOf(table));
    return table;
  }

  // --- Expectations ---
  // `field` of `record` ends as `value`, and holds it already when probe
  // `by` is asked its kind; with `by` empty, whenever any probe is asked.
  void Expect(const void* record, m::Field<int32_t> field, int32_t value,
              std::string by = "") {
    expected_.push_back({record, field, value, std::move(by), false, 0});
  }
  void ExpectAll(const void* record,
                 std::vector<std::pair<m::Field<int32_t>, int32_t>> fields) {
    for (const auto& [field, value] : fields) Expect(record, field, value);
  }
  // `field` of `record` is still as the host left it when probe `at` is
  // asked (it is written later).
  void ExpectUntouchedAt(const void* record, m::Field<int32_t> field,
                         std::string at) {
    expected_.push_back({record, field, 0, std::move(at), true, 0});
  }
  // Parts numbered one after another: part i gets first + i before probe
  // names[i] is asked, and not before names[i - 1] is.
  void InTurn(const std::vector<m::HostObject*>& parts,
              const std::vector<std::string>& names, int32_t first) {
    for (std::size_t i = 0; i < parts.size(); ++i) {
      Expect(parts[i], m::common::kOrder, first + static_cast<int32_t>(i),
             names[i]);
      if (i > 0) ExpectUntouchedAt(parts[i], m::common::kOrder, names[i - 1]);
    }
  }
  // The entries of a grid's position arrays, all written before any probe.
  void ExpectPositions(Node grid, const std::vector<int32_t>& columns,
                       const std::vector<int32_t>& rows) {
    const int32_t* column_array = f.ColumnPositions(grid).data();
    const int32_t* row_array = f.RowPositions(grid).data();
    labels_[column_array] = "column positions";
    labels_[row_array] = "row positions";
    for (std::size_t k = 0; k < columns.size(); ++k) {
      Expect(column_array, Entry(k), columns[k]);
    }
    for (std::size_t k = 0; k < rows.size(); ++k) {
      Expect(row_array, Entry(k), rows[k]);
    }
  }

  // --- Running and checking ---
  // Runs `call` (an export on this scene's records), noting what it asks;
  // changes are counted from here. Expectations stay until Clear().
  void Run(const std::function<void()>& call) {
    for (Expected& e : expected_) e.initial = Read(e);
    before_ = f.Take();
    array_before_.clear();
    for (Node grid : grids_) {
      array_before_[f.ColumnPositions(grid).data()] = f.ColumnPositions(grid);
      array_before_[f.RowPositions(grid).data()] = f.RowPositions(grid);
    }
    asked_.clear();
    faults_.clear();
    call();
  }
  void Clear() { expected_.clear(); }

  // The probes asked, in order, each run of calls for one probe counted once.
  const std::vector<std::string>& asked() const { return asked_; }

  // Every expectation not met, at the end or at a probe, and every byte
  // written outside the expected fields, records and position arrays alike.
  std::vector<std::string> Faults() const {
    std::vector<std::string> faults = faults_;
    for (const Expected& e : expected_) {
      if (!e.untouched && Read(e) != e.value) {
        faults.push_back(Describe(e) + " is " + std::to_string(Read(e)) +
                         ", expected " + std::to_string(e.value));
      }
    }
    for (const host::Change& change : f.ChangesSince(before_)) {
      if (change.record == nullptr) continue;  // arrays: below
      if (!Allowed(change.record, change.offset)) {
        faults.push_back(Label(change.record) + ": byte " +
                         std::to_string(change.offset) + " changed");
      }
    }
    for (const auto& [array, before] : array_before_) {
      for (std::size_t k = 0; k < before.size(); ++k) {
        if (array[k] != before[k] && !Allowed(array, Entry(k).offset)) {
          faults.push_back(Label(array) + "[" + std::to_string(k) +
                           "] changed to " + std::to_string(array[k]));
        }
      }
    }
    return faults;
  }

  // Called by probes.
  void OnKind(const std::string& name) {
    if (asked_.empty() || asked_.back() != name) asked_.push_back(name);
    for (const Expected& e : expected_) {
      if (!e.by.empty() && e.by != name) continue;
      const int32_t now = Read(e);
      if (e.untouched && now != e.initial) {
        faults_.push_back(Describe(e) + " already written (" +
                          std::to_string(now) + ") when " + name +
                          " was reached");
      } else if (!e.untouched && now != e.value) {
        faults_.push_back(Describe(e) + " was " + std::to_string(now) +
                          " when " + name + " was reached, expected " +
                          std::to_string(e.value));
      }
    }
  }

 private:
  struct Expected {
    const void* record;
    m::Field<int32_t> field;
    int32_t value;
    std::string by;
    bool untouched;
    int32_t initial;
  };

  static m::Field<int32_t> Entry(std::size_t k) {
    return {static_cast<uint32_t>(k * sizeof(int32_t))};
  }
  static int32_t Read(const Expected& e) { return m::Get(e.record, e.field); }

  bool Allowed(const void* record, uint32_t offset) const {
    for (const Expected& e : expected_) {
      if (!e.untouched && e.record == record && offset >= e.field.offset &&
          offset < e.field.offset + sizeof(int32_t)) {
        return true;
      }
    }
    return false;
  }
  std::string Label(const void* object) const {
    auto label = labels_.find(object);
    if (label != labels_.end()) return label->second;
    for (const Probe& probe : probes_) {
      if (&probe == object) return "probe " + probe.name();
    }
    for (const host::Record& record : f.records()) {
      if (&record == object) {
        return "record #" + std::to_string(record.serial()) + " (kind " +
               std::to_string(record.kind()) + ")";
      }
    }
    return "unknown object";
  }
  std::string Describe(const Expected& e) const {
    return Label(e.record) + " @" + std::to_string(e.field.offset);
  }

  std::deque<Probe> probes_;
  std::deque<std::vector<m::HostObject*>> arrays_;
  std::vector<Node> grids_;
  std::vector<Expected> expected_;
  std::map<const void*, std::string> labels_;
  host::Formula::Snapshot before_;
  std::map<const int32_t*, std::vector<int32_t>> array_before_;
  std::vector<std::string> asked_;
  std::vector<std::string> faults_;
};

inline int32_t Probe::GetKind() {
  scene_->OnKind(name_);
  return m::kCharacter;
}

}  // namespace dutch::order_testing

#endif  // TESTS_ORDER_SCENE_H_
