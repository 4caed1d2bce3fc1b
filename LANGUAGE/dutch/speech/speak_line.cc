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

// Stores the sign word of `ch`, the character of `element`, or its letter
// word; "!" stays silent.
void SpeakSign(model::HostObject* element, char16_t ch, int32_t pass) {
  if (ch == kSilentCharacter) return;
  const std::u16string_view sign = SignWordOf(ch);
  if (sign.empty()) {
    StoreText(element, LetterWord(ch).view(), pass);
  } else {
    StoreText(element, sign, pass);
  }
}

}  // namespace

void SpeakLine(model::HostObject* line, int32_t pass) {
  // The count is read again before every step, as the host may answer it
  // from a live field.
  for (int32_t i = 0; i < ElementCount(line); ++i) {
    model::HostObject* element = ElementAt(line, i);
    switch (model::KindOf(element)) {
      case model::kCharacter: {
        // A digit starts a run, which moves the walk to its last element.
        const char16_t ch = CharacterOf(element);
        if (IsDigit(ch)) {
          i = SpeakDigitRun(line, i, pass) - 1;
        } else {
          SpeakSign(element, ch, pass);
        }
        break;
      }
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
