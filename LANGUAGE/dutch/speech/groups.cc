#include "speech/groups.h"

#include <array>
#include <string_view>

#include "speech/elements.h"
#include "speech/sign_words.h"
#include "speech/speak_line.h"
#include "speech/store.h"

namespace dutch::speech {

void SpeakBracket(model::HostObject* bracket, int32_t pass) {
  StoreText(bracket, kOpeningBracketText, kOpeningBracket, pass);
  StoreText(bracket, kClosingBracketText, kClosingBracket, pass);
  SpeakLine(model::Get(bracket, model::bracket::kInner), pass);
}

void SpeakSingleLine(model::HostObject* element, int32_t pass) {
  SpeakLine(model::Get(element, model::single_line::kLine), pass);
}

void SpeakMultiLine(model::HostObject* element, int32_t pass) {
  for (int32_t i = 0; i < model::Get(element, model::multi_line::kCount); ++i) {
    SpeakLine(model::Get(element, model::multi_line::kLines)[i], pass);
  }
}

void SpeakFunction(model::HostObject* function, int32_t pass) {
  model::HostObject* name = model::Get(function, model::function::kName);
  const LetterWord letter(CharacterOf(name));
  std::array<char16_t, LetterWord::kLength + kOfArgument.size()> text;
  letter.view().copy(text.data(), LetterWord::kLength);
  kOfArgument.copy(text.data() + LetterWord::kLength, kOfArgument.size());
  StoreText(name, std::u16string_view(text.data(), text.size()), pass);
  // The argument answers as a line here (and as a bracket to reading order).
  SpeakLine(model::Get(function, model::function::kArgument), pass);
}

void SpeakPrimedFunction(model::HostObject* function, int32_t pass) {
  model::HostObject* name = model::Get(function, model::primed_function::kName);
  StoreText(name, LetterWord(CharacterOf(name)).view(), pass);

  model::HostObject* primes =
      model::Get(function, model::primed_function::kPrimes);
  // Only a single mark has a word of its own; every other count, none
  // included, takes the other word.
  const std::u16string_view prime =
      ElementCount(primes) == 1 ? kOnePrime : kOtherPrimes;
  std::array<char16_t, kOtherPrimes.size() + kOfArgument.size()> text;
  std::size_t length = prime.copy(text.data(), prime.size());
  length += kOfArgument.copy(text.data() + length, kOfArgument.size());
  StoreText(primes, std::u16string_view(text.data(), length), pass);

  SpeakLine(model::Get(function, model::primed_function::kArgument), pass);
}

}  // namespace dutch::speech
