// Decimal numbers and runs of comma-separated whole numbers.
#ifndef LANGUAGE_DUTCH_SPEECH_NUMBERS_DECIMAL_H_
#define LANGUAGE_DUTCH_SPEECH_NUMBERS_DECIMAL_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "speech/element_characters.h"
#include "speech/numbers/in_place.h"

namespace dutch::speech {

// Reads `text` as a number whose first "," is the decimal comma: the whole
// part without its leading zeros (down to one character), the comma word,
// then the fraction digits. Returns every entry of Fragments() joined with
// ",", the entries that were there before the call first, and leaves the
// list empty.
std::u16string ReadDecimal(std::u16string text);

// The reading of ReadDecimal without its last step: appends the fragments
// of `text` to Fragments() and leaves joining and clearing to the caller,
// who can take the text from Joined() without a copy.
void AppendDecimal(std::u16string_view text);

// Appends one fraction digit word per character of `part` (the characters
// after the decimal comma), leaving out the zeros at its end. Any character,
// a further "," included, goes into its name unchanged.
void ReadFractionDigits(std::u16string part);

// Reads `text` as whole numbers separated by single characters: each group
// of digits at the front of what is left is read by ReadDecimal and followed
// by ",", so a non-empty run's text ends with ",". The first group's text
// carries the entries already in Fragments(); an empty `text` returns empty
// and leaves the list as it was.
std::u16string ReadDigitGroups(std::u16string text);

// The reading of ReadDigitGroups without its last step: leaves in
// Fragments() entries whose joined text is what ReadDigitGroups returns
// (empty groups and the "," after the last group as empty entries), for
// the caller to take and clear. An empty `text` appends nothing.
void AppendDigitGroups(std::u16string_view text);

// How SpeakDigitRun reads a run of "0" to "9" and ",": as a decimal number
// (ReadDecimal), as digit groups (ReadDigitGroups), or, when the run holds
// no "," and stands before a digit fraction, as a whole number
// (ReadCardinal).
enum class RunReading { kDecimal, kDigitGroups, kWholeNumber };

// The length of the run's text, found from per-triad tables without
// building it: what the measure pass stores and the fill pass tests the
// buffer with. `first_comma` is the position of the run's first ",", or
// npos when it has none, as the walk over the run saw it.
std::size_t RunTextLength(std::u16string_view run, std::size_t first_comma,
                          RunReading reading);
// The same for a run read in place from the host's elements.
std::size_t RunTextLength(const ElementCharacters& run, std::size_t first_comma,
                          RunReading reading);
std::size_t RunTextLength(const LineCharacters& run, std::size_t first_comma,
                          RunReading reading);

// Writes the run's text and its terminator into `buffer`, which holds
// `capacity` characters (at least 1), without measuring it first: returns
// true when they fit, and false, leaving an empty text, when they do not.
// Nothing is written at or past buffer + capacity.
bool WriteRunTextWithin(std::u16string_view run, std::size_t first_comma,
                        RunReading reading, char16_t* buffer,
                        std::size_t capacity);

// The words of a run read in place from the host's elements, written by
// `out` after any words already there; the caller's out.Finish ends the
// text, or leaves it empty when it did not fit.
void WriteRunText(const ElementCharacters& run, std::size_t first_comma,
                  RunReading reading, numbers_internal::InPlace& out);
void WriteRunText(const LineCharacters& run, std::size_t first_comma,
                  RunReading reading, numbers_internal::InPlace& out);

// The same into a buffer of exactly RunTextLength's `length` + 1
// characters.
inline void WriteRunText(std::u16string_view run, std::size_t first_comma,
                         RunReading reading, char16_t* buffer,
                         std::size_t length) {
  WriteRunTextWithin(run, first_comma, reading, buffer, length + 1);
}

// A run of one to nine digits and no ",", given by its value and its
// number of digits: RunTextLength and WriteRunText(Within) from the value
// alone, which the walk over the run reads on its way.
inline std::size_t ShortRunTextLength(std::uint32_t value, std::size_t digits,
                                      RunReading reading) {
  // Leading zeros change nothing but the number zero: a decimal (or a
  // group) drops them down to one "0", a whole number of four or more
  // zeros is silent.
  std::size_t written = 0;
  if (value != 0) {
    written = numbers_internal::SmallCardinalWritten(value);
  } else if (reading != RunReading::kWholeNumber || digits <= 3) {
    written = numbers_internal::kZeroThenComma.size();
  }
  if (reading == RunReading::kDigitGroups) ++written;  // the "," after it
  return written == 0 ? 0 : written - 1;
}

// The words of the run, written by `out` after any words already there,
// for the caller's out.Finish to end.
inline void WriteShortRunText(std::uint32_t value, std::size_t digits,
                              RunReading reading,
                              numbers_internal::InPlace& out) {
  if (value != 0) {
    numbers_internal::WriteSmallCardinal(value, out);
  } else if (reading != RunReading::kWholeNumber || digits <= 3) {
    out.Put(numbers_internal::kZeroThenComma,
            numbers_internal::kZeroThenComma.size());
  }
  if (reading == RunReading::kDigitGroups) out.Put(u',');
}

inline bool WriteShortRunTextWithin(std::uint32_t value, std::size_t digits,
                                    RunReading reading, char16_t* buffer,
                                    std::size_t capacity) {
  numbers_internal::InPlace out(buffer, buffer + capacity);
  WriteShortRunText(value, digits, reading, out);
  return out.Finish(buffer);
}

inline void WriteShortRunText(std::uint32_t value, std::size_t digits,
                              RunReading reading, char16_t* buffer,
                              std::size_t length) {
  WriteShortRunTextWithin(value, digits, reading, buffer, length + 1);
}

}  // namespace dutch::speech

#endif  // LANGUAGE_DUTCH_SPEECH_NUMBERS_DECIMAL_H_
