// Characters that are a variant of others (𝛀 of Ω, ⑩ of 10, ⒜ of (a)):
// the characters they fold to, by Unicode's compatibility decomposition.
#ifndef TOOLS_SPEAK_MATHML_FOLD_H_
#define TOOLS_SPEAK_MATHML_FOLD_H_

#include <string>
#include <string_view>

namespace dutch::speak {

// What `c` folds to, or empty where it stands as itself. Folded are the
// mathematical alphanumerics and every other character beyond U+FFFF whose
// decomposition lies in the Basic Multilingual Plane, the enclosed
// alphanumerics U+2460..U+24FF, the fullwidth forms of ASCII, and the
// letterlike symbols in the gaps of the mathematical alphabets (ℬ, ℎ, ℜ) but
// for the number sets ℂ ℕ ℚ ℝ ℤ. What it gives is never beyond U+FFFF.
std::u16string_view FoldCharacter(char32_t c);

// The negated relation that `c` followed by U+0338 (long solidus overlay)
// composes, as KaTeX and Temml write \not= (≠) and \not\in (∉); 0 for none.
char32_t NegationOf(char32_t c);

// The text of a token as the converter reads it: each character and a
// U+0338 after it composed into the negated relation, each character
// folded, and each look-alike made the notation's character (LookAlikeOf).
std::u32string FoldText(std::u32string_view text);

}  // namespace dutch::speak

#endif  // TOOLS_SPEAK_MATHML_FOLD_H_
