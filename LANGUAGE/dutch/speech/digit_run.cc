#include "speech/digit_run.h"

#include <array>
#include <cstddef>
#include <string>

#include "locale/locale.h"
#include "speech/elements.h"
#include "speech/fragment_list.h"
#include "speech/numbers/cardinal.h"
#include "speech/numbers/decimal.h"
#include "speech/numbers/digit.h"
#include "speech/speak_line.h"
#include "speech/store.h"

namespace dutch::speech {

int32_t SpeakDigitRun(model::HostObject* line, int32_t first, int32_t pass) {
  model::HostObject* last = ElementAt(line, first);
  std::u16string run;
  // The characters go to `run` a chunk at a time: a run may be a million
  // elements long, and the walk over them is what it costs.
  std::array<char16_t, 256> chunk;
  chunk[0] = CharacterOf(last);
  std::size_t in_chunk = 1;
  int32_t next = first + 1;
  for (; next < ElementCount(line); ++next) {
    model::HostObject* element = ElementAt(line, next);
    if (!IsCharacter(element)) break;
    char16_t ch = CharacterOf(element);
    if (ch == locale::kFloatDelimiter) {
      ch = u',';  // The readers know the separator only as ",".
    } else if (!IsDigit(ch)) {
      break;
    }
    if (in_chunk == chunk.size()) {
      run.append(chunk.data(), in_chunk);
      in_chunk = 0;
    }
    chunk[in_chunk++] = ch;
    last = element;
  }
  run.append(chunk.data(), in_chunk);

  FragmentList& fragments = Fragments();
  if (next < ElementCount(line)) {
    model::HostObject* after = ElementAt(line, next);
    if (model::KindOf(after) == model::kFraction && IsDigitFraction(after)) {
      // The whole part of a mixed number: the fraction after it is spoken
      // on its own by the walker's next step.
      fragments.Clear();
      AppendCardinal(run);
      StoreText(last, fragments.Joined(), pass);
      fragments.Clear();
      return next;
    }
  }
  const bool digit_groups = model::Get(last, model::character::kNumberStyle) ==
                            model::character::kDigitGroupsStyle;
  // The text that ReadDigitGroups or ReadDecimal would return, counted and
  // in the fill pass then written straight into the host's buffer: a run
  // may be a million digits long, and its text is never built anywhere
  // else. The fill pass counts too, to test the buffer's size before it
  // writes a character.
  const std::size_t length = NumberTextLength(run, digit_groups);
  if (pass == kMeasurePass) {
    StoreSize(last, kOwnText, length);
  } else if (char16_t* buffer = FillBuffer(last, kOwnText, length)) {
    WriteNumberText(run, digit_groups, buffer, length);
    buffer[length] = u'\0';
  }
  return next;
}

bool IsDigitLine(model::HostObject* line) {
  const int32_t count = ElementCount(line);
  for (int32_t i = 0; i < count; ++i) {
    model::HostObject* element = ElementAt(line, i);
    if (!IsCharacter(element) || !IsDigit(CharacterOf(element))) return false;
  }
  return count > 0;
}

bool IsDigitFraction(model::HostObject* fraction) {
  return IsDigitLine(model::Get(fraction, model::fraction::kNumerator)) &&
         IsDigitLine(model::Get(fraction, model::fraction::kDenominator));
}

}  // namespace dutch::speech
