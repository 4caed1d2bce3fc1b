// Whole numbers read aloud: triads of number words with scale words.
#ifndef LANGUAGE_DUTCH_SPEECH_NUMBERS_CARDINAL_H_
#define LANGUAGE_DUTCH_SPEECH_NUMBERS_CARDINAL_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace dutch::speech {

// Appends the fragments of `digits` read as a whole number to Fragments(),
// leaving the entries already there as they are. Leading zeros are silent;
// one to three zeros read as zero, four or more and the empty string append
// nothing. Characters other than "0" and "1" read like "2" to "9" in their
// place and go into the names unchanged.
void ReadCardinal(std::u16string digits);

// ReadCardinal on a view: the same fragments, with the padding and the
// digits read in place, so that callers holding the digits need no copy.
void AppendCardinal(std::u16string_view digits);

// Appends the fragments of the triad padded[start, start + 3): hundreds,
// tens or teen, units, then the scale word when triads follow, and the zero
// word when `padded` is just "000". `padded` is the whole padded number
// (length a multiple of three); `last_nonzero` is the position of its last
// character that is not "0", or npos, so that the end form needs no scan of
// the characters after the triad. This is ReadCardinal's step for each triad
// that it does not skip; ReadCardinal shares its code rather than calling it.
void ReadTriad(std::u16string_view padded, std::size_t start,
               std::size_t last_nonzero);

}  // namespace dutch::speech

#endif  // LANGUAGE_DUTCH_SPEECH_NUMBERS_CARDINAL_H_
