// The characters that tools write for the signs of the notation: look-alikes
// that converters put in place of the notation's character for the same
// sign (KaTeX writes | as ∣), and the characters of operators that stand
// for one of the host's operator characters (− for -, × for *).
#ifndef TOOLS_SPEAK_MATHML_CHARACTERS_H_
#define TOOLS_SPEAK_MATHML_CHARACTERS_H_

#include <array>
#include <cstddef>
#include <cstdint>

namespace dutch::speak {

enum class SignScope : uint8_t {
  kToken,     // in every token: another character for the same sign
  kOperator,  // in <mo> and <mn>: the host's character for the operator
};

// `to` 0: an operator that is not written at all.
struct SignCharacter {
  char32_t from;
  char16_t to;
  SignScope scope;
};

// Sorted by `from`. Not mapped, on purpose: ∥ (U+2225), which every
// converter writes for \parallel and KaTeX also for the norm bars \|, and ‖
// (U+2016): they stay two signs; … and ⋯, which mean different dots.
inline constexpr std::array<SignCharacter, 39> kSignCharacters{{
    {0x005C, u'\u2216', SignScope::kOperator},  // backslash as an operator:
                                                // the set minus (pandoc)
    {0x00B7, u'*', SignScope::kOperator},       // middle dot
    {0x00D7, u'*', SignScope::kOperator},       // multiplication sign
    {0x00F7, u':', SignScope::kOperator},       // division sign
    {0x02B9, u'\u2032', SignScope::kToken},     // modifier letter prime
    {0x02C6, u'^', SignScope::kToken},          // Temml's \hat
    {0x02C9, u'\u00AF', SignScope::kToken},     // KaTeX's \bar
    {0x02CA, u'\u00B4', SignScope::kToken},     // KaTeX's \acute
    {0x02CB, u'`', SignScope::kToken},          // KaTeX's \grave
    {0x02DC, u'~', SignScope::kToken},          // small tilde, Word's \tilde
    {0x200B, 0, SignScope::kOperator},          // zero width space
    {0x2010, u'-', SignScope::kOperator},       // hyphen
    {0x2011, u'-', SignScope::kOperator},       // non-breaking hyphen
    {0x2012, u'-', SignScope::kOperator},       // figure dash
    {0x2013, u'-', SignScope::kOperator},       // en dash, as word processors
                                                // write minus
    {0x2015, u'\u00AF', SignScope::kToken},     // MathJax's \overline
    {0x203E, u'\u00AF', SignScope::kToken},     // KaTeX's \overline, Temml's
                                                // \bar
    {0x2061, 0, SignScope::kOperator},          // function application
    {0x2062, 0, SignScope::kOperator},          // invisible times
    {0x2063, 0, SignScope::kOperator},          // invisible separator
    {0x2064, 0, SignScope::kOperator},          // invisible plus
    {0x20D7, u'\u2192', SignScope::kToken},     // KaTeX's \vec (combining)
    {0x220A, u'\u2208', SignScope::kToken},     // small element of
    {0x2212, u'-', SignScope::kOperator},       // minus sign
    {0x2215, u'/', SignScope::kOperator},       // division slash
    {0x2217, u'*', SignScope::kOperator},       // asterisk operator
    {0x2219, u'*', SignScope::kOperator},       // bullet operator, as
                                                // editors write \cdot
    {0x2223, u'|', SignScope::kToken},          // divides: KaTeX's |, \vert,
                                                // \left|; MathJax's \mid
    {0x2236, u':', SignScope::kOperator},       // ratio
    {0x22C5, u'*', SignScope::kOperator},       // dot operator
    {0x2300, u'\u2205', SignScope::kToken},     // Temml's \varnothing
    {0x2329, u'\u27E8', SignScope::kToken},     // angle brackets of old
    {0x232A, u'\u27E9', SignScope::kToken},     // MathML and HTML 4 (&lang;)
    {0x25FB, u'\u25A1', SignScope::kToken},     // MathJax's \square
    {0x27C2, u'\u22A5', SignScope::kToken},     // Temml's \perp
    {0x2A7D, u'\u2264', SignScope::kOperator},  // slanted less-than or equal
    {0x2A7E, u'\u2265', SignScope::kOperator},  // slanted greater-than or
                                                // equal
    {0x3008, u'\u27E8', SignScope::kToken},     // CJK angle brackets, which
    {0x3009, u'\u27E9', SignScope::kToken},     // the old ones equal
}};

constexpr bool SortedByFrom() {
  for (std::size_t i = 1; i < kSignCharacters.size(); ++i) {
    if (kSignCharacters[i - 1].from >= kSignCharacters[i].from) return false;
  }
  return true;
}
static_assert(SortedByFrom(), "kSignCharacters must be sorted by `from`");

// The row of `c`, or null.
constexpr const SignCharacter* FindSignCharacter(char32_t c) {
  std::size_t low = 0, high = kSignCharacters.size();
  while (low < high) {
    std::size_t middle = (low + high) / 2;
    if (kSignCharacters[middle].from < c) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return low < kSignCharacters.size() && kSignCharacters[low].from == c
             ? &kSignCharacters[low]
             : nullptr;
}

// The notation's character for `c` in any token: `c` unless it is a
// look-alike.
constexpr char32_t LookAlikeOf(char32_t c) {
  const SignCharacter* sign = FindSignCharacter(c);
  return sign != nullptr && sign->scope == SignScope::kToken ? sign->to : c;
}

// What `c` stands for as an operator: the host's character (look-alikes
// included), 0 for an operator that is not written, else `c`.
constexpr char32_t OperatorMeaningOf(char32_t c) {
  const SignCharacter* sign = FindSignCharacter(c);
  return sign != nullptr ? sign->to : c;
}

// The sign characters that the notation, typed, reads as the host's
// character of their row (− as -, × as *); the other look-alikes typed in
// the notation stay themselves, signs with fragments of their own.
inline constexpr std::array<char32_t, 5> kTypedSigns = {0x00B7, 0x00D7, 0x00F7,
                                                        0x2212, 0x22C5};

// The number sets keep their double-struck letters (the fold leaves ℂ ℕ ℚ ℝ
// ℤ alone: they have words of their own). MathJax and KaTeX write \mathbb{R}
// as the letter R with mathvariant="double-struck", Temml as ℝ: the set for
// such a letter, or 0.
constexpr char32_t NumberSetOf(char32_t letter) {
  switch (letter) {
    case U'C':
      return 0x2102;
    case U'N':
      return 0x2115;
    case U'Q':
      return 0x211A;
    case U'R':
      return 0x211D;
    case U'Z':
      return 0x2124;
    default:
      return 0;
  }
}

}  // namespace dutch::speak

#endif  // TOOLS_SPEAK_MATHML_CHARACTERS_H_
