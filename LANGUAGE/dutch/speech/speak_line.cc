#include "speech/speak_line.h"

#include "speech/digit_run.h"
#include "speech/elements.h"
#include "speech/fraction.h"
#include "speech/groups.h"
#include "speech/numbers/digit.h"
#include "speech/roots_powers.h"
#include "speech/sign_words.h"
#include "speech/store.h"

namespace dutch::speech {
namespace {

// Speaks the CharacterElement at `index` of `line`. Returns the index of the
// last element it spoke: a digit takes the whole run that starts there.
int32_t SpeakCharacter(model::HostObject* line, int32_t index, int32_t pass) {
  model::HostObject* element = ElementAt(line, index);
  const char16_t ch = CharacterOf(element);
  if (IsDigit(ch)) return SpeakDigitRun(line, index, pass) - 1;
  if (ch == kSilentCharacter) return index;
  const std::u16string_view sign = SignWordOf(ch);
  if (sign.empty()) {
    StoreText(element, LetterWord(ch).view(), pass);
  } else {
    StoreText(element, sign, pass);
  }
  return index;
}

}  // namespace

void SpeakLine(model::HostObject* line, int32_t pass) {
  // The count is read again before every step, as the host may answer it
  // from a live field.
  for (int32_t i = 0; i < ElementCount(line); ++i) {
    model::HostObject* element = ElementAt(line, i);
    switch (model::KindOf(element)) {
      case model::kCharacter:
        i = SpeakCharacter(line, i, pass);
        break;
      case model::kBracket:
        SpeakBracket(element, pass);
        break;
      case model::kFraction:
        SpeakFraction(element, pass);
        break;
      case model::kSingleLine:
        SpeakSingleLine(element, pass);
        break;
      case model::kMultiLine:
        SpeakMultiLine(element, pass);
        break;
      case model::kIndexedRoot:
        SpeakIndexedRoot(element, pass);
        break;
      case model::kPower:
        SpeakPower(element, pass);
        break;
      case model::kSquareRoot:
        SpeakSquareRoot(element, pass);
        break;
      case model::kPrimedFunction:
        SpeakPrimedFunction(element, pass);
        break;
      case model::kFunction:
        SpeakFunction(element, pass);
        break;
      default:
        // Ignored kinds (blocks, pairs, inert elements, line holders, two-line
        // elements) and every other kind: nothing is stored, nothing inside
        // is entered.
        break;
    }
  }
}

}  // namespace dutch::speech
