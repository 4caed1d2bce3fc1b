#include "speech/digit_run.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "locale/locale.h"
#include "speech/elements.h"
#include "speech/numbers/decimal.h"
#include "speech/numbers/digit.h"
#include "speech/numbers/joined.h"
#include "speech/speak_line.h"
#include "speech/store.h"

namespace dutch::speech {

namespace {

using numbers_internal::InPlace;

// The characters of a run gathered on the stack before any go elsewhere.
constexpr std::size_t kChunk = 256;

// The walk tests for a digit first and for the separator only after, and
// gathers the separator as it stands: the readers know it only as ",".
static_assert(!IsDigit(locale::kFloatDelimiter));
static_assert(locale::kFloatDelimiter == u',');

// Moves a full chunk to the end of `spilled`. Out of the walk's loop, which
// seldom needs it.
[[gnu::noinline]] void Spill(std::u16string& spilled,
                             const std::array<char16_t, kChunk>& chunk) {
  spilled.append(chunk.data(), chunk.size());
}

// The text of a mixed number whose run holds a ",": ReadCardinal reads
// each "," like a digit from 2 to 9, in a name of its own, which the
// per-triad tables do not hold; the word code measures and writes it.
[[gnu::noinline]] void StoreCardinalOfCharacters(model::HostObject* last,
                                                 std::u16string_view run,
                                                 int32_t pass) {
  const auto words = [run](auto& batch) {
    numbers_internal::CardinalWords(batch, run);
  };
  const std::size_t length = numbers_internal::JoinedLengthOf(words);
  StoreWritten(last, kOwnText, length, pass, [&](char16_t* buffer) {
    numbers_internal::WriteJoined(words, buffer, length);
  });
}

// True when the element at `next` is a digit fraction: the run before it
// is the whole part of a mixed number, and the fraction is spoken on its
// own by the walker's next step.
bool BeforeDigitFraction(model::HostObject* line, int32_t next) {
  if (next >= ElementCount(line)) return false;
  model::HostObject* after = ElementAt(line, next);
  return model::KindOf(after) == model::kFraction && IsDigitFraction(after);
}

// How the run that ends with `last` is read, `mixed` when a digit fraction
// follows it.
RunReading ReadingOf(model::HostObject* last, bool mixed) {
  if (mixed) return RunReading::kWholeNumber;
  return model::Get(last, model::character::kNumberStyle) ==
                 model::character::kDigitGroupsStyle
             ? RunReading::kDigitGroups
             : RunReading::kDecimal;
}

// Stores the text of the run `run` (first_comma: its first ",", or npos)
// that ends with the element before `next` in `line`. Out of the walk's
// frame, so that the walk keeps its registers to itself.
[[gnu::noinline]] void StoreRun(model::HostObject* line, int32_t next,
                                std::u16string_view run,
                                std::size_t first_comma, int32_t pass) {
  model::HostObject* const last = ElementAt(line, next - 1);
  const bool mixed = BeforeDigitFraction(line, next);
  if (mixed && first_comma != std::u16string_view::npos) {
    StoreCardinalOfCharacters(last, run, pass);
    return;
  }
  const RunReading reading = ReadingOf(last, mixed);
  // The text that the reader would return, measured from the word tables
  // in the measure pass and in the fill pass written straight into the
  // host's buffer, within the size the measure pass left there: it is never
  // built anywhere else, nor measured twice.
  StoreWrittenWithin(
      last, kOwnText, pass,
      [&] { return RunTextLength(run, first_comma, reading); },
      [&](char16_t* buffer, std::size_t capacity) {
        WriteRunTextWithin(run, first_comma, reading, buffer, capacity);
      });
}

}  // namespace

void StoreShortRun(model::HostObject* line, int32_t next, std::uint32_t value,
                   int32_t digits, int32_t next_kind, int32_t pass) {
  model::HostObject* const last = ElementAt(line, next - 1);
  const bool mixed =
      next_kind == model::kFraction && IsDigitFraction(ElementAt(line, next));
  const RunReading reading = ReadingOf(last, mixed);
  const auto places = static_cast<std::size_t>(digits);
  StoreWrittenWithin(
      last, kOwnText, pass,
      [&] { return ShortRunTextLength(value, places, reading); },
      [&](char16_t* buffer, std::size_t capacity) {
        WriteShortRunTextWithin(value, places, reading, buffer, capacity);
      });
}

int32_t SpeakLongRun(model::HostObject* line, int32_t first, int32_t pass) {
  // The characters are gathered on the stack; only a run longer than the
  // chunk goes on into `spilled`, a chunk at a time. A run may be a million
  // elements long, and this loop is what it costs: across the host's
  // virtual call it keeps only the line, the index and the element asked,
  // which the compiler holds in registers that the call preserves. Where
  // a character goes follows from the index (`origin` is the index whose
  // character is chunk[0]), and the rare separator is noted off that path.
  std::array<char16_t, kChunk> chunk;
  std::u16string spilled;
  chunk[0] = CharacterOf(ElementAt(line, first));
  int32_t origin = first;
  std::size_t first_comma = std::u16string_view::npos;
  int32_t next = first + 1;
  for (; next < ElementCount(line); ++next) {
    model::HostObject* element = ElementAt(line, next);
    if (!IsCharacter(element)) break;
    const char16_t ch = CharacterOf(element);
    if (!IsDigit(ch)) [[unlikely]] {
      if (ch != locale::kFloatDelimiter) break;
      if (first_comma == std::u16string_view::npos) {
        first_comma = static_cast<std::size_t>(next - first);
      }
    }
    if (next - origin == static_cast<int32_t>(kChunk)) [[unlikely]] {
      Spill(spilled, chunk);
      origin = next;
    }
    chunk[static_cast<std::size_t>(next - origin)] = ch;
  }
  std::u16string_view run(chunk.data(),
                          static_cast<std::size_t>(next - origin));
  if (!spilled.empty()) {
    spilled.append(run);
    run = spilled;
  }
  StoreRun(line, next, run, first_comma, pass);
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
