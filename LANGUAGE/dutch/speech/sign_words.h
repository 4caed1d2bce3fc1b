// Sign words and fixed fragments of speech.
#ifndef LANGUAGE_DUTCH_SPEECH_SIGN_WORDS_H_
#define LANGUAGE_DUTCH_SPEECH_SIGN_WORDS_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace dutch::speech {

struct SignWord {
  char16_t character;
  std::u16string_view word;
};

// The characters that have a sign word of their own. Every other character
// is spoken as its letter word; "!" is handled before this table and stays
// silent.
inline constexpr std::array<SignWord, 12> kSignWords{{
    {u'=', u"Znaki\\equal"},
    {u'>', u"Znaki\\bol"},
    {u'<', u"Znaki\\men"},
    {u'\u2260', u"Znaki\\nr"},
    {u'\u2265', u"Znaki\\bolr"},
    {u'\u2264', u"Znaki\\menr"},
    {u'+', u"Znaki\\pl"},
    {u'-', u"Znaki\\mi"},
    {u'*', u"Znaki\\mu"},
    {u':', u"Znaki\\di"},
    {u'(', u"Znaki\\skobk1"},
    {u')', u"Znaki\\skobk3"},
}};

inline constexpr char16_t kSilentCharacter = u'!';

// For each character below 128, 1 + its entry in kSignWords, or 0 when it
// has none: the walker finds an ASCII sign without a search.
constexpr std::array<std::uint8_t, 128> MakeAsciiSigns() {
  std::array<std::uint8_t, 128> table{};
  for (std::size_t i = 0; i < kSignWords.size(); ++i) {
    if (kSignWords[i].character < 128) {
      table[kSignWords[i].character] = static_cast<std::uint8_t>(i + 1);
    }
  }
  return table;
}
inline constexpr std::array<std::uint8_t, 128> kAsciiSigns = MakeAsciiSigns();

// The sign word of `ch`, or an empty view when it has none.
constexpr std::u16string_view SignWordOf(char16_t ch) {
  if (ch < 128) {
    const std::uint8_t entry = kAsciiSigns[ch];
    return entry == 0 ? std::u16string_view() : kSignWords[entry - 1u].word;
  }
  for (const SignWord& entry : kSignWords) {
    if (entry.character == ch) return entry.word;
  }
  return {};
}

// Fragments of the structure handlers.
inline constexpr std::u16string_view kDividedBy = u"Znaki\\di";
inline constexpr std::u16string_view kFractionWord = u"Znaki\\drob";
inline constexpr std::u16string_view kNumeratorWord = u"Znaki\\chisl";
inline constexpr std::u16string_view kDenominatorWord = u"Znaki\\znamen";
inline constexpr std::u16string_view kPowerWord = u"Znaki\\st";
inline constexpr std::u16string_view kSquareRootText =
    u"Znaki\\koren2,Znaki\\iz";
inline constexpr std::u16string_view kRootWord = u"Znaki\\korenn";
inline constexpr std::u16string_view kOfRadicand = u"Znaki\\iz";
inline constexpr std::u16string_view kOpeningBracket = u"Znaki\\skobk1";
inline constexpr std::u16string_view kClosingBracket = u"Znaki\\skobk3";
inline constexpr std::u16string_view kOfArgument = u",Znaki\\ot";
inline constexpr std::u16string_view kOnePrime = u"Znaki\\strih";
inline constexpr std::u16string_view kOtherPrimes = u"Znaki\\strih2";

// "Bukvi\" + a character + "_b", built without allocating.
class LetterWord {
 public:
  static constexpr std::u16string_view kFolder = u"Bukvi\\";
  static constexpr std::u16string_view kSuffix = u"_b";
  static constexpr std::size_t kLength = kFolder.size() + 1 + kSuffix.size();

  constexpr explicit LetterWord(char16_t ch) : name_{} {
    std::size_t at = kFolder.copy(name_.data(), kFolder.size());
    name_[at++] = ch;
    kSuffix.copy(name_.data() + at, kSuffix.size());
  }
  constexpr std::u16string_view view() const {
    return std::u16string_view(name_.data(), kLength);
  }

 private:
  std::array<char16_t, kLength> name_;
};

}  // namespace dutch::speech

#endif  // LANGUAGE_DUTCH_SPEECH_SIGN_WORDS_H_
