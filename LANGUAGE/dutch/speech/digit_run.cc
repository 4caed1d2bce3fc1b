#include "speech/digit_run.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "locale/locale.h"
#include "speech/elements.h"
#include "speech/fragment_list.h"
#include "speech/numbers/cardinal.h"
#include "speech/numbers/decimal.h"
#include "speech/numbers/digit.h"
#include "speech/speak_line.h"
#include "speech/store.h"

namespace dutch::speech {

namespace {

// The most digits whose value a std::uint32_t holds whatever they are.
constexpr std::size_t kShortRun = 9;

// The walk tests for a digit first and for the separator only after.
static_assert(!IsDigit(locale::kFloatDelimiter));

}  // namespace

int32_t SpeakDigitRun(model::HostObject* line, int32_t first, int32_t pass) {
  // The characters are gathered on the stack; only a run longer than the
  // chunk goes on into `spilled`, a chunk at a time. A run may be a million
  // elements long, and the walk over them is what it costs: it keeps little
  // across the host's virtual call, and tells the separators on its way.
  std::array<char16_t, 256> chunk;
  std::u16string spilled;
  char16_t* const chunk_end = chunk.data() + chunk.size();
  chunk[0] = CharacterOf(ElementAt(line, first));
  char16_t* at = chunk.data() + 1;
  // The value of the digits, for a short run without a separator.
  std::uint32_t value = chunk[0] - u'0';
  std::size_t first_comma = std::u16string_view::npos;
  int32_t next = first + 1;
  for (; next < ElementCount(line); ++next) {
    model::HostObject* element = ElementAt(line, next);
    if (!IsCharacter(element)) break;
    if (at == chunk_end) {
      spilled.append(chunk.data(), chunk.size());
      at = chunk.data();
    }
    // Stored before it is tested: a character that ends the run is left
    // past the run's end, where nothing reads it.
    const char16_t ch = CharacterOf(element);
    *at = ch;
    const std::uint32_t digit = static_cast<std::uint32_t>(ch - u'0');
    if (digit > 9) {
      if (ch != locale::kFloatDelimiter) break;
      *at = u',';  // The readers know the separator only as ",".
      if (first_comma == std::u16string_view::npos) {
        first_comma =
            spilled.size() + static_cast<std::size_t>(at - chunk.data());
      }
    }
    ++at;
    value = 10 * value + digit;
  }
  model::HostObject* const last = ElementAt(line, next - 1);
  std::u16string_view run(chunk.data(),
                          static_cast<std::size_t>(at - chunk.data()));
  if (!spilled.empty()) {
    spilled.append(run);
    run = spilled;
  }

  RunReading reading = RunReading::kDecimal;
  if (next < ElementCount(line)) {
    model::HostObject* after = ElementAt(line, next);
    if (model::KindOf(after) == model::kFraction && IsDigitFraction(after)) {
      // The whole part of a mixed number: the fraction after it is spoken
      // on its own by the walker's next step.
      if (first_comma != std::u16string_view::npos) {
        // The cardinal reads a "," like a digit from 2 to 9; the word
        // tables hold digits only, so the list builds this rare text.
        FragmentList& fragments = Fragments();
        fragments.Clear();
        AppendCardinal(run);
        StoreText(last, fragments.Joined(), pass);
        fragments.Clear();
        return next;
      }
      reading = RunReading::kWholeNumber;
    }
  }
  if (reading == RunReading::kDecimal &&
      model::Get(last, model::character::kNumberStyle) ==
          model::character::kDigitGroupsStyle) {
    reading = RunReading::kDigitGroups;
  }
  // The text that the reader would return, measured from the word tables
  // and in the fill pass written straight into the host's buffer: it is
  // never built anywhere else. The fill pass measures too, to test the
  // buffer's size before it writes a character. A short run without a
  // separator, the common number, is read from its value.
  if (first_comma == std::u16string_view::npos && run.size() <= kShortRun) {
    const std::size_t length = ShortRunTextLength(value, run.size(), reading);
    if (pass == kMeasurePass) {
      StoreSize(last, kOwnText, length);
    } else if (char16_t* buffer = FillBuffer(last, kOwnText, length)) {
      WriteShortRunText(value, run.size(), reading, buffer, length);
    }
    return next;
  }
  const std::size_t length = RunTextLength(run, first_comma, reading);
  if (pass == kMeasurePass) {
    StoreSize(last, kOwnText, length);
  } else if (char16_t* buffer = FillBuffer(last, kOwnText, length)) {
    WriteRunText(run, first_comma, reading, buffer, length);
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
