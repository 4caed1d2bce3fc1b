#include "speech/fraction.h"

#include <string>

#include "speech/elements.h"
#include "speech/fragment_list.h"
#include "speech/numbers/cardinal.h"
#include "speech/numbers/digit.h"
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

LineClass Classify(model::HostObject* line) {
  LineClass found = LineClass::kDigits;
  const int32_t count = ElementCount(line);
  for (int32_t i = 0; i < count; ++i) {
    model::HostObject* element = ElementAt(line, i);
    if (!IsCharacter(element)) return LineClass::kOther;
    const char16_t ch = CharacterOf(element);
    if (IsAsciiLetter(ch)) {
      found = LineClass::kLettersOrDigits;
    } else if (!IsDigit(ch)) {
      return LineClass::kOther;
    }
  }
  return found;
}

std::u16string DigitsOf(model::HostObject* line) {
  std::u16string digits;
  const int32_t count = ElementCount(line);
  for (int32_t i = 0; i < count; ++i) {
    digits.push_back(CharacterOf(ElementAt(line, i)));
  }
  return digits;
}

// True when ReadOrdinal gives the denominator, a digit line, an ordinal
// word. Out of line like SpeakNumeric, for its string.
[[gnu::noinline]] bool HasOrdinalDenominator(model::HostObject* denominator) {
  return HasOrdinalWord(DigitsOf(denominator));
}

// Kept out of SpeakFraction so that its strings never sit in the frames of
// the recursive walk.
[[gnu::noinline]] void SpeakNumeric(model::HostObject* numerator,
                                    model::HostObject* denominator,
                                    int32_t pass) {
  FragmentList& fragments = Fragments();
  fragments.Clear();
  ReadCardinal(DigitsOf(numerator));
  StoreText(numerator, fragments.Joined(), pass);
  fragments.Clear();
  ReadOrdinal(DigitsOf(denominator));
  StoreText(denominator, fragments.Joined(), pass);
  fragments.Clear();
}

}  // namespace

void SpeakFraction(model::HostObject* fraction, int32_t pass) {
  model::HostObject* numerator =
      model::Get(fraction, model::fraction::kNumerator);
  model::HostObject* denominator =
      model::Get(fraction, model::fraction::kDenominator);
  const LineClass top = Classify(numerator);
  const LineClass bottom = Classify(denominator);

  if (top == LineClass::kOther || bottom == LineClass::kOther) {
    SpeakLine(numerator, pass);
    SpeakLine(denominator, pass);
    StoreText(fraction, kFractionWord, pass);
    StoreText(numerator, kNumeratorWord, pass);
    StoreText(denominator, kDenominatorWord, pass);
  } else if (top == LineClass::kLettersOrDigits ||
             bottom == LineClass::kLettersOrDigits ||
             !HasOrdinalDenominator(denominator)) {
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
    SpeakNumeric(numerator, denominator, pass);
  }
}

}  // namespace dutch::speech
