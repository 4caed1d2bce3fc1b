#include "speech/roots_powers.h"

#include <string>

#include "speech/digit_run.h"
#include "speech/elements.h"
#include "speech/fragment_list.h"
#include "speech/numbers/decimal.h"
#include "speech/numbers/ordinal.h"
#include "speech/sign_words.h"
#include "speech/speak_line.h"
#include "speech/store.h"

namespace dutch::speech {
namespace {

// The characters of the line's CharacterElements; other kinds are passed
// over.
std::u16string CharactersOf(model::HostObject* line) {
  std::u16string characters;
  const int32_t count = ElementCount(line);
  for (int32_t i = 0; i < count; ++i) {
    model::HostObject* element = ElementAt(line, i);
    if (IsCharacter(element)) characters.push_back(CharacterOf(element));
  }
  return characters;
}

// The texts below are built out of line of the handlers, so that their
// strings never sit in the frames of the recursive walk.

[[gnu::noinline]] void StoreNumericPower(model::HostObject* power,
                                         model::HostObject* exponent,
                                         int32_t pass) {
  Fragments().Append(kPowerWord);
  // ReadDecimal joins what is already in the list: the power word first.
  StoreText(power, ReadDecimal(CharactersOf(exponent)), pass);
  Fragments().Clear();
}

[[gnu::noinline]] void StoreIndex(model::HostObject* index, int32_t pass) {
  FragmentList& fragments = Fragments();
  fragments.Clear();
  std::u16string characters = CharactersOf(index);
  if (!characters.empty()) ReadOrdinal(std::move(characters));
  fragments.Append(kRootWord);
  StoreText(index, fragments.Joined(), pass);
  fragments.Clear();
}

}  // namespace

void SpeakPower(model::HostObject* power, int32_t pass) {
  Fragments().Clear();
  model::HostObject* exponent = model::Get(power, model::power::kExponent);
  if (IsDigitLine(exponent)) {
    StoreNumericPower(power, exponent, pass);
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
