// Speaking a test formula through the loaded module, with the checks every
// speech case shares: the two-pass protocol, the bytes each pass may write,
// and a FragmentList left empty between calls.
#ifndef TESTS_SPEECH_SPEECH_TESTING_H_
#define TESTS_SPEECH_SPEECH_TESTING_H_

#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "gtest/gtest.h"
#include "host/formula.h"
#include "host/module.h"
#include "model/host_records.h"

namespace dutch::speech_testing {

using host::Formula;
using host::Record;
using host::Slot;
using Node = Formula::Node;

// Element `index` of the FormulaLine `line`.
inline Node At(Node line, int index) {
  return static_cast<Node>(line->Get(model::line::kElements)[index]);
}

// "record 12 (kind 10 'x')", for failure messages.
inline std::string Describe(const Record* record, Slot slot = Slot::kOwn) {
  std::string text = "record " + std::to_string(record->serial()) + " (kind " +
                     std::to_string(record->kind());
  if (record->kind() == model::kCharacter) {
    text += " '" +
            host::ToUtf8(
                std::u16string(1, record->Get(model::character::kCharacter))) +
            "'";
  }
  text += ")";
  if (slot == Slot::kOpen) text += " opening bracket";
  if (slot == Slot::kClose) text += " closing bracket";
  return text;
}

namespace internal {

struct Range {
  uint32_t begin, end;  // byte offsets, end excluded
};

inline void Allow(std::map<const Record*, std::vector<Range>>& allowed,
                  const Record* record, uint32_t offset) {
  allowed[record].push_back({offset, offset + 4});
}

// The two positions a divided-by fraction writes: its numerator line's
// order and its own-text position. Allowed in both passes.
inline void AllowFractionPositions(
    const Formula& f, std::map<const Record*, std::vector<Range>>& allowed) {
  for (const Record& record : f.records()) {
    if (record.kind() != model::kFraction) continue;
    Allow(allowed, &record, model::fraction::kOwnText.offset);
    Allow(allowed,
          static_cast<const Record*>(record.Get(model::fraction::kNumerator)),
          model::common::kOrder.offset);
  }
}

inline void ExpectOnlyAllowed(
    const Formula& f, const Formula::Snapshot& before,
    const std::map<const Record*, std::vector<Range>>& allowed,
    const char* pass) {
  for (const host::Change& change : f.ChangesSince(before)) {
    if (change.record == nullptr) {
      ADD_FAILURE() << pass << " wrote entry " << change.offset
                    << " of position array " << change.array;
      continue;
    }
    bool ok = false;
    auto found = allowed.find(change.record);
    if (found != allowed.end()) {
      for (const Range& range : found->second) {
        ok |= change.offset >= range.begin && change.offset < range.end;
      }
    }
    EXPECT_TRUE(ok) << pass << " wrote byte " << change.offset << " of "
                    << Describe(change.record);
  }
}

// Every (record, slot) that received a text, with the text.
inline std::map<std::pair<const Record*, Slot>, std::u16string> AllTexts(
    const Formula& f) {
  std::map<std::pair<const Record*, Slot>, std::u16string> texts;
  for (const Record& record : f.records()) {
    for (Slot slot : {Slot::kOwn, Slot::kOpen, Slot::kClose}) {
      if (f.HasText(&record, slot)) {
        texts[{&record, slot}] = f.TextOf(&record, slot);
      }
    }
  }
  return texts;
}

}  // namespace internal

// Runs PrepareSound and Sound on `line` as the host does and checks:
// - the measure pass writes only text sizes (and a fraction's two
//   positions), the fill pass writes no record byte but those positions;
// - every sized buffer holds exactly its size in characters, terminator
//   included, and nothing past it;
// - a second identical request gives identical texts, so no fragment was
//   left behind in the module's list.
// `between_passes` runs after the buffers are given out, before the fill
// pass; `after_fill` right after the first fill pass. Afterwards the formula
// holds the texts of the first request.
inline void SpeakChecked(Formula& f, Node line,
                         const std::function<void()>& between_passes = {},
                         const std::function<void()>& after_fill = {}) {
  host::Module& module = host::SharedModule();
  std::map<const Record*, std::vector<internal::Range>> positions;
  internal::AllowFractionPositions(f, positions);

  f.ResetSpeech();
  std::map<const Record*, std::vector<internal::Range>> measured = positions;
  for (const Record& record : f.records()) {
    internal::Allow(measured, &record, model::common::kTextSize.offset);
    if (record.kind() == model::kBracket) {
      internal::Allow(measured, &record, model::bracket::kOpenSize.offset);
      internal::Allow(measured, &record, model::bracket::kCloseSize.offset);
    }
  }
  const Formula::Snapshot before_measure = f.Take();
  module.PrepareSound(line);
  internal::ExpectOnlyAllowed(f, before_measure, measured, "measure pass");

  f.AllocateBuffers();
  if (between_passes) between_passes();
  const Formula::Snapshot before_fill = f.Take();
  module.Sound(line);
  if (after_fill) after_fill();
  internal::ExpectOnlyAllowed(f, before_fill, positions, "fill pass");
  for (const std::string& fault : f.ProtocolFaults()) ADD_FAILURE() << fault;

  const auto first = internal::AllTexts(f);
  f.Speak(line, module.PrepareSound, module.Sound);
  const auto second = internal::AllTexts(f);
  EXPECT_TRUE(first == second) << "a second request spoke differently";
}

// One text that a case expects.
struct Expected {
  const Record* record;
  std::u16string text;
  Slot slot = Slot::kOwn;
};

// Every expected text is there, exactly; every other object got no text.
inline void ExpectTexts(const Formula& f, const std::vector<Expected>& want) {
  std::set<std::pair<const Record*, Slot>> listed;
  for (const Expected& e : want) {
    listed.insert({e.record, e.slot});
    if (!f.HasText(e.record, e.slot)) {
      ADD_FAILURE() << Describe(e.record, e.slot) << " got no text, expected \""
                    << host::ToUtf8(e.text) << "\"";
      continue;
    }
    EXPECT_EQ(host::ToUtf8(f.TextOf(e.record, e.slot)), host::ToUtf8(e.text))
        << Describe(e.record, e.slot);
  }
  for (const auto& [key, text] : internal::AllTexts(f)) {
    if (listed.count(key) == 0) {
      ADD_FAILURE() << Describe(key.first, key.second)
                    << " got an unexpected text \"" << host::ToUtf8(text)
                    << "\"";
    }
  }
}

// A line of CharacterElements, one per character of `characters`, spoken
// and checked: element i gets texts[i], or no text where that is null.
// `styles` holds one digit per element for its number-reading style; empty
// means style 0 throughout.
struct CharacterLineCase {
  const char* name;
  std::u16string characters;
  std::vector<const char16_t*> texts;
  std::u16string styles = u"";
};

inline void CheckCharacterLine(const CharacterLineCase& c) {
  SCOPED_TRACE(c.name);
  ASSERT_EQ(c.characters.size(), c.texts.size()) << "malformed case";
  Formula f;
  std::vector<Node> elements;
  for (std::size_t i = 0; i < c.characters.size(); ++i) {
    const int32_t style = c.styles.empty() ? 0 : c.styles[i] - u'0';
    elements.push_back(f.Character(c.characters[i], style));
  }
  Node line = f.Line(elements);
  SpeakChecked(f, line);
  std::vector<Expected> want;
  for (std::size_t i = 0; i < c.texts.size(); ++i) {
    if (c.texts[i] != nullptr) want.push_back({elements[i], c.texts[i]});
  }
  ExpectTexts(f, want);
}

// A CharacterElement whose GetKind sets an int field of another record (a
// line's element count, a MultiLineElement's line count), as a host
// answering from a live field would. It is no record of a Formula: speak
// it with the walker and read its size directly.
class Recounting final : public model::HostObject {
 public:
  Recounting(model::HostObject* target, model::Field<int32_t> field,
             int32_t new_count, char16_t ch = u'a')
      : target_(target), field_(field), new_count_(new_count) {
    std::memset(bytes_, 0, sizeof(bytes_));
    model::Set(this, model::character::kCharacter, ch);
  }
  void UnusedSlot() override {}
  int32_t GetKind() override {
    model::Set(target_, field_, new_count_);
    return model::kCharacter;
  }

 private:
  unsigned char bytes_[model::kLargestRecordEnd];
  model::HostObject* target_;
  model::Field<int32_t> field_;
  int32_t new_count_;
};

}  // namespace dutch::speech_testing

#endif  // TESTS_SPEECH_SPEECH_TESTING_H_
