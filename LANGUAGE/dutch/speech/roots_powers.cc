#include "speech/roots_powers.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "speech/element_characters.h"
#include "speech/elements.h"
#include "speech/numbers/decimal.h"
#include "speech/numbers/digit.h"
#include "speech/numbers/in_place.h"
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
// that their characters never sit in the frames of the recursive walk. Each
// is measured in the measure pass only; the fill pass writes it within the
// size the host left (StoreWrittenWithin).

constexpr std::size_t kPowerWordWritten = kPowerWordThenComma.size();

// StoreNumericPower for an exponent longer than kShortDigits, read in place
// from its characters.
[[gnu::noinline]] void StoreLongPower(model::HostObject* power,
                                      model::HostObject* exponent,
                                      int32_t pass) {
  const LineCharacters digits(exponent);
  constexpr std::size_t kNone = LineCharacters::npos;
  StoreWrittenWithin(
      power, kOwnText, pass,
      [&] {
        return kPowerWordWritten +
               RunTextLength(digits, kNone, RunReading::kDecimal);
      },
      [&](char16_t* buffer, std::size_t capacity) {
        InPlace out(buffer, buffer + capacity);
        out.Put(kPowerWordThenComma, kPowerWordWritten);
        WriteRunText(digits, kNone, RunReading::kDecimal, out);
        out.Finish(buffer);
      });
}

// The power word, then ReadDecimal's reading of the exponent's digits:
// leading zeros dropped down to one.
[[gnu::noinline]] void StoreNumericPower(model::HostObject* power,
                                         model::HostObject* exponent,
                                         const DigitLine& line, int32_t pass) {
  if (line.places <= kShortDigits) {
    const auto places = static_cast<std::size_t>(line.places);
    StoreWrittenWithin(
        power, kOwnText, pass,
        [&] {
          return kPowerWordWritten +
                 ShortRunTextLength(line.value, places, RunReading::kDecimal);
        },
        [&](char16_t* buffer, std::size_t capacity) {
          InPlace out(buffer, buffer + capacity);
          out.Put(kPowerWordThenComma, kPowerWordWritten);
          WriteShortRunText(line.value, places, RunReading::kDecimal, out);
          out.Finish(buffer);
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
// read in place by the word code.
[[gnu::noinline]] void StoreIndexOfCharacters(model::HostObject* index,
                                              int32_t pass) {
  const LineCharacters characters(index);
  const auto words = [&characters](auto& batch) {
    if (!characters.empty()) {
      numbers_internal::OrdinalWords(batch, characters);
    }
    batch.MakeRoom();
    batch.Fragment(kRootWord);
  };
  StoreJoined(index, pass, words);
}

// ReadOrdinal's reading of the index's characters, then the root word. An
// index of digits of up to kShortDigits places (or none) is read from its
// value; any other, letters and signs included, by the word code.
[[gnu::noinline]] void StoreIndex(model::HostObject* index, int32_t pass) {
  const DigitLine line = ReadDigitLine(index);
  if (line.places >= 0 && line.places <= kShortDigits) {
    const auto places = static_cast<std::size_t>(line.places);
    const numbers_internal::OrdinalParts parts(line.value, places);
    StoreWrittenWithin(
        index, kOwnText, pass,
        [&] {
          const std::size_t written =
              (places == 0
                   ? 0
                   : numbers_internal::ShortOrdinalWritten(parts, places)) +
              kRootWordThenComma.size();
          return written - 1;
        },
        [&](char16_t* buffer, std::size_t capacity) {
          InPlace out(buffer, buffer + capacity);
          if (places != 0) {
            numbers_internal::WriteShortOrdinal(parts, places, out);
          }
          out.Put(kRootWordThenComma, kRootWordThenComma.size());
          out.Finish(buffer);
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
