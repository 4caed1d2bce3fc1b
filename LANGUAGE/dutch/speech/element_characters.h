// The characters of a host line read in place, as the number readers take
// them: no character is gathered anywhere, at any length.
#ifndef LANGUAGE_DUTCH_SPEECH_ELEMENT_CHARACTERS_H_
#define LANGUAGE_DUTCH_SPEECH_ELEMENT_CHARACTERS_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "model/host_records.h"
#include "speech/elements.h"
#include "speech/numbers/digit.h"

namespace dutch::speech {

// The characters of a stretch of a line's element array, every element of
// which is a CharacterElement: what the walk found when it asked each its
// kind on its way. Read like a std::u16string_view (size, [], substr) by
// the readers' templates; each character is read from its element when
// asked, and the host is not called.
class ElementCharacters {
 public:
  static constexpr std::size_t npos = std::u16string_view::npos;

  ElementCharacters(model::Elements elements, std::size_t size)
      : elements_(elements), size_(size) {}

  // The elements [first, end) of `line`, through its element array as it
  // stands.
  static ElementCharacters Of(model::HostObject* line, int32_t first,
                              int32_t end) {
    if (end <= first) return ElementCharacters(nullptr, 0);
    return ElementCharacters(model::Get(line, model::line::kElements) + first,
                             static_cast<std::size_t>(end - first));
  }

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  char16_t operator[](std::size_t i) const { return CharacterOf(elements_[i]); }
  ElementCharacters substr(std::size_t pos, std::size_t count = npos) const {
    pos = std::min(pos, size_);
    return ElementCharacters(elements_ + pos, std::min(count, size_ - pos));
  }

 private:
  model::Elements elements_;
  std::size_t size_;
};

// The digits of a run that the measure pass read, read again as the fill
// pass walks the run, one element at a time as the writer asks for them:
// digit i is read when asked, after its element has answered its kind, so
// that the run is walked and written in one go. Only what the measure pass
// found is expected: the writer asks in order, every element answers a
// digit, and FindLastNotOf answers with the last digit other than "0" that
// the measure pass found. Anything else (an element that is not a digit, a
// digit asked out of order, another last digit other than "0") reads "0"
// and marks the walk as changed, for the caller to write the run again
// from its elements.
class RunWalk {
 public:
  RunWalk(model::HostObject* line, int32_t first, std::size_t size,
          std::size_t last_nonzero)
      : line_(line), first_(first), size_(size), last_nonzero_(last_nonzero) {}

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  char16_t operator[](std::size_t i) const {
    const int32_t index = first_ + static_cast<int32_t>(i);
    const int32_t count = ElementCount(line_);
    if (i != asked_ || i >= size_ || index >= count) {
      return Changed();
    }
    model::HostObject* element = ElementAt(line_, index);
    if (!IsCharacter(element)) return Changed();
    const char16_t ch = CharacterOf(element);
    if (!IsDigit(ch) || (i > last_nonzero_ && ch != u'0')) return Changed();
    if (i == last_nonzero_ && ch == u'0') return Changed();
    ++asked_;
    return ch;
  }

  std::size_t last_nonzero() const { return last_nonzero_; }
  // The digits read so far, and whether one was not what was expected.
  std::size_t asked() const { return asked_; }
  bool changed() const { return changed_; }

 private:
  char16_t Changed() const {
    changed_ = true;
    return u'0';
  }

  model::HostObject* line_;
  int32_t first_;
  std::size_t size_;
  std::size_t last_nonzero_;
  mutable std::size_t asked_ = 0;
  mutable bool changed_ = false;
};

// The readers' search for the run's last digit other than "0" (see
// numbers/word.h; they search for no other character), answered from the
// measure pass.
inline std::size_t FindLastNotOf(const RunWalk& walk, char16_t) {
  return walk.last_nonzero();
}

// The characters of the CharacterElements of a line of any elements, in
// line order, the others passed over: read in place as ElementCharacters
// are, each character's element found by asking the kinds on the way from
// the one found last. The readers go through a text forwards and backwards
// a few times, so a character costs a few kind calls. A host that changes
// the line while it answers gets "0" for a character no longer found, and
// never a read past the line's count.
class LineCharacters {
 public:
  static constexpr std::size_t npos = std::u16string_view::npos;

  // Counts the line's characters.
  explicit LineCharacters(model::HostObject* line) : line_(line) {
    for (int32_t i = 0; i < ElementCount(line); ++i) {
      if (IsCharacter(ElementAt(line, i))) ++size_;
    }
  }

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  char16_t operator[](std::size_t i) const {
    model::HostObject* element = Find(offset_ + i);
    return element == nullptr ? u'0' : CharacterOf(element);
  }
  LineCharacters substr(std::size_t pos, std::size_t count = npos) const {
    pos = std::min(pos, size_);
    LineCharacters part = *this;
    part.offset_ += pos;
    part.size_ = std::min(count, size_ - pos);
    return part;
  }

 private:
  // The element of the line's character number `target`, or null.
  model::HostObject* Find(std::size_t target) const {
    while (!(on_character_ && character_ == target)) {
      const bool forward = character_ == npos || character_ < target;
      if (forward) {
        ++element_;
      } else {
        if (on_character_) --character_;  // to npos before the first
        --element_;
      }
      if (element_ < 0 || element_ >= ElementCount(line_)) {
        element_ = -1;
        character_ = npos;
        on_character_ = false;
        return nullptr;
      }
      on_character_ = IsCharacter(ElementAt(line_, element_));
      if (forward && on_character_) ++character_;  // from npos to 0 first
    }
    // The count is read again after the last kind call.
    if (element_ >= ElementCount(line_)) return nullptr;
    return ElementAt(line_, element_);
  }

  model::HostObject* line_;
  std::size_t offset_ = 0;
  std::size_t size_ = 0;
  // The cursor: an element of the line (-1 before the first), the number of
  // the last character at or before it (npos for none), and whether the
  // element is a character itself.
  mutable int32_t element_ = -1;
  mutable std::size_t character_ = npos;
  mutable bool on_character_ = false;
};

}  // namespace dutch::speech

#endif  // LANGUAGE_DUTCH_SPEECH_ELEMENT_CHARACTERS_H_
