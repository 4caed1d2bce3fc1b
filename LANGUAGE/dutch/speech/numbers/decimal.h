// Decimal numbers and runs of comma-separated whole numbers.
#ifndef LANGUAGE_DUTCH_SPEECH_NUMBERS_DECIMAL_H_
#define LANGUAGE_DUTCH_SPEECH_NUMBERS_DECIMAL_H_

#include <cstddef>
#include <string>
#include <string_view>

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

// The length of the text that ReadDigitGroups (`digit_groups`) or
// ReadDecimal returns for `text` on an empty Fragments(), found without
// building it: what the measure pass of a digit run needs.
std::size_t NumberTextLength(std::u16string_view text, bool digit_groups);

// Writes that text into `buffer`, at most `capacity` characters of it and no
// terminator, without going through Fragments(). With a capacity of
// NumberTextLength it is the whole text.
void WriteNumberText(std::u16string_view text, bool digit_groups,
                     char16_t* buffer, std::size_t capacity);

}  // namespace dutch::speech

#endif  // LANGUAGE_DUTCH_SPEECH_NUMBERS_DECIMAL_H_
