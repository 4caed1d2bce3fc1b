#include "speech/fraction.h"

#include <cstddef>
#include <cstdint>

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

// Ordered: every digit line is a letter-or-digit line too.
enum class LineClass { kDigits, kLettersOrDigits, kOther };

bool IsAsciiLetter(char16_t ch) {
  return (ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z');
}

// A line's class, and for a digit line its places and their value (the
// value only for up to kShortDigits places).
struct LineReading {
  LineClass kind;
  int32_t places;
  std::uint32_t value;
};

// The most places whose value a std::uint32_t holds whatever they are.
constexpr int32_t kShortDigits = 9;

LineReading Classify(model::HostObject* line) {
  LineReading reading{LineClass::kDigits, 0, 0};
  const int32_t count = ElementCount(line);
  for (int32_t i = 0; i < count; ++i) {
    model::HostObject* element = ElementAt(line, i);
    if (!IsCharacter(element)) return {LineClass::kOther, 0, 0};
    // Digits first: they are what fractions hold.
    const char16_t ch = CharacterOf(element);
    if (!IsDigit(ch)) {
      if (!IsAsciiLetter(ch)) return {LineClass::kOther, 0, 0};
      reading.kind = LineClass::kLettersOrDigits;
    }
    reading.value = 10 * reading.value + static_cast<std::uint32_t>(ch - u'0');
  }
  reading.places = count;
  return reading;
}

// HasOrdinalWord of a digit line's characters. Out of line like
// SpeakNumeric, for its characters.
[[gnu::noinline]] bool LongHasOrdinalWord(model::HostObject* line) {
  return HasOrdinalWord(LineCharacters(line));
}

// True when ReadOrdinal gives the denominator, a digit line, an ordinal
// word.
bool HasOrdinalDenominator(model::HostObject* denominator,
                           const LineReading& reading) {
  if (reading.places > kShortDigits) return LongHasOrdinalWord(denominator);
  return numbers_internal::OrdinalParts(
             reading.value, static_cast<std::size_t>(reading.places))
      .HasWord();
}

// The texts below are measured in the measure pass only; the fill pass
// writes them within the size the host left (StoreWrittenWithin).

// The texts of digit lines longer than kShortDigits, read in place from
// their characters: out of line, so that the common fraction's frames stay
// small.
[[gnu::noinline]] void StoreLongNumerator(model::HostObject* numerator,
                                          int32_t pass) {
  const LineCharacters digits(numerator);
  constexpr std::size_t kNone = LineCharacters::npos;
  StoreWrittenWithin(
      numerator, kOwnText, pass,
      [&] { return RunTextLength(digits, kNone, RunReading::kWholeNumber); },
      [&](char16_t* buffer, std::size_t capacity) {
        numbers_internal::InPlace out(buffer, buffer + capacity);
        WriteRunText(digits, kNone, RunReading::kWholeNumber, out);
        out.Finish(buffer);
      });
}

[[gnu::noinline]] void StoreLongDenominator(model::HostObject* denominator,
                                            int32_t pass) {
  const LineCharacters digits(denominator);
  const auto words = [&digits](auto& batch) {
    numbers_internal::OrdinalWords(batch, digits);
  };
  StoreJoined(denominator, pass, words);
}

// The numerator's text, ReadCardinal's reading of its digits, measured and
// written in place.
void StoreNumerator(model::HostObject* numerator, const LineReading& reading,
                    int32_t pass) {
  const auto places = static_cast<std::size_t>(reading.places);
  if (reading.places <= kShortDigits) {
    StoreWrittenWithin(
        numerator, kOwnText, pass,
        [&] {
          const std::size_t written =
              numbers_internal::ShortCardinalWritten(reading.value, places);
          return written == 0 ? 0 : written - 1;
        },
        [&](char16_t* buffer, std::size_t capacity) {
          numbers_internal::InPlace out(buffer, buffer + capacity);
          numbers_internal::WriteShortCardinal(reading.value, places, out);
          out.Finish(buffer);
        });
    return;
  }
  StoreLongNumerator(numerator, pass);
}

// The denominator's text, ReadOrdinal's reading of its digits, measured
// and written in place.
void StoreDenominator(model::HostObject* denominator,
                      const LineReading& reading, int32_t pass) {
  const auto places = static_cast<std::size_t>(reading.places);
  if (reading.places <= kShortDigits) {
    const numbers_internal::OrdinalParts parts(reading.value, places);
    StoreWrittenWithin(
        denominator, kOwnText, pass,
        [&] {
          const std::size_t written =
              numbers_internal::ShortOrdinalWritten(parts, places);
          return written == 0 ? 0 : written - 1;
        },
        [&](char16_t* buffer, std::size_t capacity) {
          numbers_internal::InPlace out(buffer, buffer + capacity);
          numbers_internal::WriteShortOrdinal(parts, places, out);
          out.Finish(buffer);
        });
    return;
  }
  StoreLongDenominator(denominator, pass);
}

// Kept out of SpeakFraction so that its characters never sit in the frames
// of the recursive walk.
[[gnu::noinline]] void SpeakNumeric(model::HostObject* numerator,
                                    const LineReading& top,
                                    model::HostObject* denominator,
                                    const LineReading& bottom, int32_t pass) {
  StoreNumerator(numerator, top, pass);
  StoreDenominator(denominator, bottom, pass);
}

}  // namespace

void SpeakFraction(model::HostObject* fraction, int32_t pass) {
  model::HostObject* numerator =
      model::Get(fraction, model::fraction::kNumerator);
  model::HostObject* denominator =
      model::Get(fraction, model::fraction::kDenominator);
  const LineReading top = Classify(numerator);
  const LineReading bottom = Classify(denominator);

  if (top.kind == LineClass::kOther || bottom.kind == LineClass::kOther) {
    SpeakLine(numerator, pass);
    SpeakLine(denominator, pass);
    StoreText(fraction, kFractionWord, pass);
    StoreText(numerator, kNumeratorWord, pass);
    StoreText(denominator, kDenominatorWord, pass);
  } else if (top.kind == LineClass::kLettersOrDigits ||
             bottom.kind == LineClass::kLettersOrDigits ||
             !HasOrdinalDenominator(denominator, bottom)) {
    // A letter in a line, or digits over a denominator with no ordinal word
    // (1000, 12000, 0000), which the numeric form would drop or cut to its
    // head: 1/1000 is read "one divided by one thousand", not a bare "one".
    SpeakLine(numerator, pass);
    SpeakLine(denominator, pass);
    // Numerator, then the sign, then the denominator (which keeps 2).
    model::Set(numerator, model::common::kOrder, int32_t{0});
    model::Set(fraction, model::fraction::kOwnText, int32_t{1});
    StoreText(fraction, kDividedBy, pass);
  } else {
    SpeakNumeric(numerator, top, denominator, bottom, pass);
  }
}

}  // namespace dutch::speech
