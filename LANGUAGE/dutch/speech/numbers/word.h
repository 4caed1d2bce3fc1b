// Fragment names of the number readers, built in place.
#ifndef LANGUAGE_DUTCH_SPEECH_NUMBERS_WORD_H_
#define LANGUAGE_DUTCH_SPEECH_NUMBERS_WORD_H_

#include <array>
#include <cstddef>
#include <string_view>

#include "speech/fragment_list.h"

namespace dutch::speech::numbers_internal {

inline constexpr std::u16string_view kNumberFolder = u"M_MN_C\\";
inline constexpr std::u16string_view kScaleFolder = u"M_GN_P\\";
inline constexpr std::u16string_view kOrdinalFolder = u"M_MN_O\\";
inline constexpr std::u16string_view kCommaWord = u"M_P_GN\\celoe";

// Longest body a word may have: the decimal text of any std::size_t.
inline constexpr std::size_t kMaxBody = 20;

// Appends the fragment folder + body + "_" + suffix, built on the stack.
// `body` holds at most kMaxBody characters.
inline void AppendWord(std::u16string_view folder, std::u16string_view body,
                       char16_t suffix) {
  std::array<char16_t, 8 + kMaxBody + 2> name;
  std::size_t length = folder.copy(name.data(), folder.size());
  length += body.copy(name.data() + length, body.size());
  name[length++] = u'_';
  name[length++] = suffix;
  Fragments().Append(std::u16string_view(name.data(), length));
}

// Appends the number word "M_MN_C\" + a + b + c + "_" + suffix. The three
// characters go into the name unchanged, whatever they are.
inline void AppendNumberWord(char16_t a, char16_t b, char16_t c,
                             char16_t suffix) {
  const char16_t body[3] = {a, b, c};
  AppendWord(kNumberFolder, std::u16string_view(body, 3), suffix);
}

}  // namespace dutch::speech::numbers_internal

#endif  // LANGUAGE_DUTCH_SPEECH_NUMBERS_WORD_H_
