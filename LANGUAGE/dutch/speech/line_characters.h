// The characters of a line, gathered without a heap block for short lines.
#ifndef LANGUAGE_DUTCH_SPEECH_LINE_CHARACTERS_H_
#define LANGUAGE_DUTCH_SPEECH_LINE_CHARACTERS_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "model/host_records.h"
#include "speech/elements.h"

namespace dutch::speech {

// The characters of the CharacterElements of `line` in line order; elements
// of other kinds are passed over. Up to kOnStack characters are kept on the
// stack, a longer line's in a string of their own. Large: made only outside
// the frames of the recursive walk.
class LineCharacters {
 public:
  static constexpr std::size_t kOnStack = 256;

  explicit LineCharacters(model::HostObject* line) {
    const int32_t count = ElementCount(line);
    for (int32_t i = 0; i < count; ++i) {
      model::HostObject* element = ElementAt(line, i);
      if (!IsCharacter(element)) continue;
      if (size_ == kOnStack) {
        spilled_.append(chunk_.data(), kOnStack);
        size_ = 0;
      }
      chunk_[size_++] = CharacterOf(element);
    }
    if (!spilled_.empty()) spilled_.append(chunk_.data(), size_);
  }
  LineCharacters(const LineCharacters&) = delete;
  LineCharacters& operator=(const LineCharacters&) = delete;

  std::u16string_view view() const {
    if (!spilled_.empty()) return spilled_;
    return std::u16string_view(chunk_.data(), size_);
  }

 private:
  std::array<char16_t, kOnStack> chunk_;
  std::size_t size_ = 0;
  std::u16string spilled_;
};

}  // namespace dutch::speech

#endif  // LANGUAGE_DUTCH_SPEECH_LINE_CHARACTERS_H_
