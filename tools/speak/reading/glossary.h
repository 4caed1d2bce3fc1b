// Dutch glosses of fragment names, and the inventory of names the module
// can speak, both from the one data file glosses.tsv (embedded at build
// time).
#ifndef TOOLS_SPEAK_GLOSSARY_H_
#define TOOLS_SPEAK_GLOSSARY_H_

#include <string>
#include <string_view>
#include <vector>

namespace dutch::speak {

// Scale words listed by default: numbers of up to seven triads (triljoen).
inline constexpr int kDefaultTriads = 7;

// The Dutch word(s) for a fragment name: from the data file, else by the
// rule of the name's folder (a letter of another script is glossed by the
// character itself). Never empty for a non-empty name.
std::u16string Gloss(std::u16string_view name);

// Whether the data file lists `name` (with a gloss of its own, not one by
// rule).
bool Listed(std::u16string_view name);

// The data file's example of `name` in speak's notation (UTF-8), or empty.
std::string Example(std::u16string_view name);

// Every fragment name the module can speak for formulas of digits, signs,
// Latin and Greek letters and the notation's structures, in the data
// file's order, with scale words for numbers of up to `triads` triads.
std::vector<std::u16string> Inventory(int triads);

// The fragments of a speech text, in order, by dutch.h's DutchFragmentEnd:
// a "," joins two names where another folder name, a "," or the end follows
// it. The "," inside a name ("Bukvi\,_b", "M_MN_C\00,_p") stays in it, and
// the empty pieces of digit-group texts ("...,", "1,,2") are dropped.
std::vector<std::u16string> SplitText(std::u16string_view text);

}  // namespace dutch::speak

#endif  // TOOLS_SPEAK_GLOSSARY_H_
