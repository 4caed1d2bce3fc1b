// Ordinal numbers read aloud.
#ifndef LANGUAGE_DUTCH_SPEECH_NUMBERS_ORDINAL_H_
#define LANGUAGE_DUTCH_SPEECH_NUMBERS_ORDINAL_H_

#include <string>
#include <string_view>

#include "speech/element_characters.h"

namespace dutch::speech {

// Appends the fragments of `digits` read as an ordinal to Fragments(),
// leaving the entries already there as they are. The tail (the last place
// that is not "0" with the zeros after it, or 11 to 19 at the end) is one
// ordinal word; the rest, with the tail's places as zeros, is read first as
// a whole number. A tail of more than three characters has no ordinal word.
// Characters other than "0" count as places that are not zero.
void ReadOrdinal(std::u16string digits);

// ReadOrdinal on a view: the same fragments, with the head read in place
// instead of in a copy whose tail is overwritten with zeros.
void AppendOrdinal(std::u16string_view digits);

// True when ReadOrdinal speaks an ordinal word for `digits`: its tail has at
// most three characters. False from a last place that is not "0" at
// thousands or above (1000, 12000), and for four or more zeros only.
bool HasOrdinalWord(std::u16string_view digits);
bool HasOrdinalWord(const LineCharacters& digits);

namespace numbers_internal {

// The words of AppendOrdinal given to `out`, a BasicWordBatch, from a text
// of the readers (CardinalWords).
template <typename Out, typename Text>
void OrdinalWords(Out& out, const Text& digits);

}  // namespace numbers_internal

}  // namespace dutch::speech

#endif  // LANGUAGE_DUTCH_SPEECH_NUMBERS_ORDINAL_H_
