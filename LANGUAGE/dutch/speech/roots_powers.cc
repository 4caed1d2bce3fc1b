#include "speech/roots_powers.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "speech/elements.h"
#include "speech/line_characters.h"
#include "speech/numbers/decimal.h"
#include "speech/numbers/digit.h"
#include "speech/numbers/in_place.h"
#include "speech/numbers/joined.h"
#include "speech/numbers/ordinal.h"
#include "speech/sign_words.h"
#include "speech/speak_line.h"
#include "speech/store.h"

namespace dutch::speech {
namespace {

using numbers_internal::InPlace;

// The most places whose value a std::uint32_t holds whatever they are.
constexpr int32_t kShortDigits = 9;

// Whether a line is a digit line (IsDigitLine), and its places and their
// value (the value only for up to kShortDigits places) when it is one or is
// empty; -1 places for any other line.
struct DigitLine {
  bool digits;
  int32_t places;
  std::uint32_t value;
};

DigitLine ReadDigitLine(model::HostObject* line) {
  const int32_t count = ElementCount(line);
  std::uint32_t value = 0;
  for (int32_t i = 0; i < count; ++i) {
    model::HostObject* element = ElementAt(line, i);
    if (!IsCharacter(element)) return {false, -1, 0};
    const char16_t ch = CharacterOf(element);
    if (!IsDigit(ch)) return {false, -1, 0};
    value = 10 * value + static_cast<std::uint32_t>(ch - u'0');
  }
  return {count > 0, count, value};
}

// The power word with its "," in the in-place form, before a number's
// words.
inline constexpr std::array<char16_t, kPowerWord.size() + 1>
    kPowerWordThenComma = {u'Z',  u'n', u'a', u'k', u'i',
                           u'\\', u's', u't', u','};
static_assert(std::u16string_view(kPowerWordThenComma.data(),
                                  kPowerWord.size()) == kPowerWord);

// The texts below are measured and written out of line of the handlers, so
// that their characters never sit in the frames of the recursive walk.

constexpr std::size_t kPowerWordWritten = kPowerWordThenComma.size();

// StoreNumericPower for an exponent longer than kShortDigits, from its
// characters.
[[gnu::noinline]] void StoreLongPower(model::HostObject* power,
                                      model::HostObject* exponent,
                                      int32_t pass) {
  constexpr std::size_t kWord = kPowerWordWritten;
  const LineCharacters digits(exponent);
  const std::size_t number =
      RunTextLength(digits.view(), std::u16string::npos, RunReading::kDecimal);
  StoreWritten(power, kOwnText, kWord + number, pass, [&](char16_t* buffer) {
    InPlace(buffer, buffer + kWord).Put(kPowerWordThenComma, kWord);
    WriteRunText(digits.view(), std::u16string::npos, RunReading::kDecimal,
                 buffer + kWord, number);
  });
}

// The power word, then ReadDecimal's reading of the exponent's digits:
// leading zeros dropped down to one.
[[gnu::noinline]] void StoreNumericPower(model::HostObject* power,
                                         model::HostObject* exponent,
                                         const DigitLine& line, int32_t pass) {
  constexpr std::size_t kWord = kPowerWordWritten;
  if (line.places <= kShortDigits) {
    const auto places = static_cast<std::size_t>(line.places);
    const std::size_t number =
        ShortRunTextLength(line.value, places, RunReading::kDecimal);
    StoreWritten(power, kOwnText, kWord + number, pass, [&](char16_t* buffer) {
      InPlace(buffer, buffer + kWord).Put(kPowerWordThenComma, kWord);
      WriteShortRunText(line.value, places, RunReading::kDecimal,
                        buffer + kWord, number);
    });
    return;
  }
  StoreLongPower(power, exponent, pass);
}

// The root word with its "," in the in-place form, after the index's words.
inline constexpr std::array<char16_t, kRootWord.size() + 1> kRootWordThenComma =
    {u'Z', u'n', u'a', u'k', u'i', u'\\', u'k',
     u'o', u'r', u'e', u'n', u'n', u','};
static_assert(std::u16string_view(kRootWordThenComma.data(),
                                  kRootWord.size()) == kRootWord);

// StoreIndex for an index that is not a short digit line: its characters
// read by the word code.
[[gnu::noinline]] void StoreIndexOfCharacters(model::HostObject* index,
                                              int32_t pass) {
  const LineCharacters characters(index);
  const std::u16string_view view = characters.view();
  const auto words = [view](auto& batch) {
    if (!view.empty()) numbers_internal::OrdinalWords(batch, view);
    batch.MakeRoom();
    batch.Fragment(kRootWord);
  };
  const std::size_t length = numbers_internal::JoinedLengthOf(words);
  StoreWritten(index, kOwnText, length, pass, [&](char16_t* buffer) {
    numbers_internal::WriteJoined(words, buffer, length);
  });
}

// ReadOrdinal's reading of the index's characters, then the root word. An
// index of digits of up to kShortDigits places (or none) is read from its
// value; any other, letters and signs included, by the word code.
[[gnu::noinline]] void StoreIndex(model::HostObject* index, int32_t pass) {
  const DigitLine line = ReadDigitLine(index);
  if (line.places >= 0 && line.places <= kShortDigits) {
    const auto places = static_cast<std::size_t>(line.places);
    const numbers_internal::OrdinalParts parts(line.value, places);
    const std::size_t written =
        (places == 0 ? 0
                     : numbers_internal::ShortOrdinalWritten(parts, places)) +
        kRootWordThenComma.size();
    const std::size_t length = written - 1;
    StoreWritten(index, kOwnText, length, pass, [&](char16_t* buffer) {
      InPlace out(buffer, buffer + written);
      if (places != 0) {
        numbers_internal::WriteShortOrdinal(parts, places, out);
      }
      out.Put(kRootWordThenComma, kRootWordThenComma.size());
      buffer[length] = u'\0';
    });
    return;
  }
  StoreIndexOfCharacters(index, pass);
}

}  // namespace

void SpeakPower(model::HostObject* power, int32_t pass) {
  model::HostObject* exponent = model::Get(power, model::power::kExponent);
  const DigitLine line = ReadDigitLine(exponent);
  if (line.digits) {
    StoreNumericPower(power, exponent, line, pass);
    return;
  }
  StoreText(power, kPowerWord, pass);
  SpeakLine(exponent, pass);
}

void SpeakSquareRoot(model::HostObject* root, int32_t pass) {
  StoreText(root, kSquareRootText, pass);
  SpeakLine(model::Get(root, model::square_root::kRadicand), pass);
}

void SpeakIndexedRoot(model::HostObject* root, int32_t pass) {
  StoreIndex(model::Get(root, model::indexed_root::kIndex), pass);
  model::HostObject* radicand =
      model::Get(root, model::indexed_root::kRadicand);
  StoreText(radicand, kOfRadicand, pass);
  SpeakLine(radicand, pass);
}

}  // namespace dutch::speech
