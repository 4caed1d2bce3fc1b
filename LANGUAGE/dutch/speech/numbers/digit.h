// The digit test of the whole module.
#ifndef LANGUAGE_DUTCH_SPEECH_NUMBERS_DIGIT_H_
#define LANGUAGE_DUTCH_SPEECH_NUMBERS_DIGIT_H_

namespace dutch::speech {

// True for "0" to "9" only. Digits of other scripts are not digits here: a
// number word takes its characters into its fragment name, and there are
// recordings only for names made of these ten. The walker, the digit groups
// and the digits-only line test all use this one test, so that they agree on
// where a number starts and ends.
constexpr bool IsDigit(char16_t ch) { return ch >= u'0' && ch <= u'9'; }

}  // namespace dutch::speech

#endif  // LANGUAGE_DUTCH_SPEECH_NUMBERS_DIGIT_H_
