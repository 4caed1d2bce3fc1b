// A plain model of how numbers are read aloud, written from the reading
// rules alone: whole numbers by triads with scale words, decimals with the
// comma word and fraction digits, digit groups. It shares no code with the
// module (no word tables, no counting, no writers), so that a rule error in
// the module's shared word code cannot hide from the fuzzer by appearing on
// both sides of a comparison. Plain rather than fast.
#ifndef FUZZ_NUMBER_MODEL_H_
#define FUZZ_NUMBER_MODEL_H_

#include <cstddef>
#include <string>
#include <vector>

namespace dutch::fuzz::number_model {

using Words = std::vector<std::u16string>;

inline bool IsDigit(char16_t ch) { return ch >= u'0' && ch <= u'9'; }

// "M_MN_C\" + a + b + c + "_p" for the last word of a triad, else "_b".
inline std::u16string NumberWord(char16_t a, char16_t b, char16_t c,
                                 bool last_of_triad) {
  std::u16string word = u"M_MN_C\\";
  word += a;
  word += b;
  word += c;
  word += last_of_triad ? u"_p" : u"_b";
  return word;
}

inline std::u16string DecimalText(std::size_t value) {
  std::u16string text;
  for (char ch : std::to_string(value)) text += static_cast<char16_t>(ch);
  return text;
}

// The words of `digits` read as a whole number. Characters are tested only
// against "0" and "1"; anything else reads like "2" to "9" in its place.
inline void Cardinal(std::u16string digits, Words& out) {
  while (digits.size() % 3 != 0) digits.insert(digits.begin(), u'0');
  const std::size_t triads = digits.size() / 3;
  // nonzero_after[p]: some character at p or later is not "0".
  std::vector<bool> nonzero_after(digits.size() + 1, false);
  for (std::size_t p = digits.size(); p-- > 0;) {
    nonzero_after[p] = digits[p] != u'0' || nonzero_after[p + 1];
  }
  for (std::size_t i = 0; i < triads; ++i) {
    const char16_t h = digits[3 * i];
    const char16_t t = digits[3 * i + 1];
    const char16_t u = digits[3 * i + 2];
    const std::size_t after = triads - 1 - i;
    const bool zero_triad = h == u'0' && t == u'0' && u == u'0';
    if (zero_triad && digits.size() != 3) continue;
    const std::u16string end_form = nonzero_after[3 * i + 3] ? u"_p" : u"_b";
    if (h != u'0')
      out.push_back(NumberWord(h, u'0', u'0', t == u'0' && u == u'0'));
    if (t == u'1') {
      out.push_back(NumberWord(u'0', u'1', u, true));
    } else if (t != u'0') {
      out.push_back(NumberWord(u'0', t, u'0', u == u'0'));
    }
    if (t != u'1' && u != u'0') out.push_back(NumberWord(u'0', u'0', u, true));
    if (after >= 1) {
      out.push_back(u"M_GN_P\\" + DecimalText(after + 1) + end_form);
    }
    if (digits == u"000") out.push_back(u"M_MN_C\\000" + end_form);
  }
}

inline std::u16string Join(const Words& words) {
  std::u16string text;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i != 0) text += u',';
    text += words[i];
  }
  return text;
}

// `number` without leading "0", down to one character.
inline std::u16string StripLeadingZeros(std::u16string number) {
  std::size_t skip = 0;
  while (number.size() - skip > 1 && number[skip] == u'0') ++skip;
  return number.substr(skip);
}

// A number whose first "," is the decimal comma.
inline std::u16string Decimal(const std::u16string& text) {
  Words words;
  const std::size_t comma = text.find(u',');
  if (comma == std::u16string::npos) {
    Cardinal(StripLeadingZeros(text), words);
    return Join(words);
  }
  Cardinal(StripLeadingZeros(text.substr(0, comma)), words);
  words.push_back(u"M_P_GN\\celoe");
  std::u16string fraction = text.substr(comma + 1);
  while (!fraction.empty() && fraction.back() == u'0') fraction.pop_back();
  for (char16_t ch : fraction) {
    std::u16string word = u"M_MN_C\\00";
    word += ch;
    word += u"_p";
    words.push_back(word);
  }
  return Join(words);
}

// Whole numbers separated by single characters, each followed by ",".
inline std::u16string DigitGroups(const std::u16string& text) {
  std::u16string result;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::u16string group;
    while (pos < text.size() && IsDigit(text[pos])) group += text[pos++];
    if (pos < text.size()) ++pos;  // the separator
    result += Decimal(group);
    result += u',';
  }
  return result;
}

// The whole part of a mixed number.
inline std::u16string MixedWhole(const std::u16string& run) {
  Words words;
  Cardinal(run, words);
  return Join(words);
}

}  // namespace dutch::fuzz::number_model

#endif  // FUZZ_NUMBER_MODEL_H_
