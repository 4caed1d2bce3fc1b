// The language's conventions: identity, decimal separator and fonts. Every
// answer is a constant; nothing is read from the system.
#ifndef LANGUAGE_DUTCH_LOCALE_LOCALE_H_
#define LANGUAGE_DUTCH_LOCALE_LOCALE_H_

#include <cstdint>
#include <string_view>

#include "exports/exports.h"

namespace dutch::locale {

// Dutch (primary language 0x13), Netherlands (sublanguage 1).
inline constexpr uint16_t kLanguageId = 0x0413;
inline constexpr char16_t kFloatDelimiter = u',';
// The base of a logarithm is written raised in front of "log".
inline constexpr int32_t kHasDutchLogarithm = 1;
inline constexpr std::u16string_view kFontFile = u"timesbi.ttf";

// The members of a font record that are not 0.
struct FontSpec {
  int32_t height;
  int32_t weight;
  uint8_t italic;
  uint8_t char_set;
  uint8_t pitch_and_family;
  std::u16string_view face_name;
};

// General font: positive height (the cell height is matched) and weight 0
// (the platform's default).
inline constexpr FontSpec kGeneralFont{25, 0, 1, 0, 32, u"Times New Roman"};
// Formula font: negative height (the character height is matched).
inline constexpr FontSpec kFormulaFont{-25, 400, 1, 0, 32, u"Times New Roman"};
// Comments font: character set 204, family left 0.
inline constexpr FontSpec kCommentsFont{-16, 400, 0, 204, 0, u"Arial"};

// Zeroes all 92 bytes of `font`, then sets the members of `spec`.
void FillFont(const FontSpec& spec, LogFontW* font);

// Copies the font file name and its terminator into `buffer` when
// `capacity` holds them; returns the places needed, terminator included.
int32_t CopyFontFile(char16_t* buffer, int32_t capacity);

}  // namespace dutch::locale

#endif  // LANGUAGE_DUTCH_LOCALE_LOCALE_H_
