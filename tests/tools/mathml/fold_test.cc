// The fold of variant characters: the table against ICU's NFKD itself (in
// the Linux build, which has ICU), and every character of the mathematical
// alphanumerics and the enclosed alphanumerics read through the converter as
// the characters it folds to, in <mi>, <mn> and <mo> alike.
#include "tools/speak/mathml/fold.h"

#include <cstdio>
#include <string>

#include "gtest/gtest.h"
#include "tools/speak/mathml/characters.h"

#if !defined(_WIN32)
#include <unicode/unorm2.h>
#endif

#include "host/formula.h"
#include "tools/speak/mathml/from_mathml.h"
#include "tools/speak/notation/picture.h"

namespace dutch::speak {
namespace {

std::string Utf8(std::u16string_view text) {
  std::string out;
  for (char16_t unit : text) {
    char32_t c = unit;
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

struct Block {
  char32_t first, last;
};

// The blocks whose every variant character must be read as its plain form.
constexpr Block kBlocks[] = {
    {0x1D400, 0x1D7FF},  // Mathematical Alphanumeric Symbols
    {0x2460, 0x24FF},    // Enclosed Alphanumerics
    {0x1F100, 0x1F1FF},  // Enclosed Alphanumeric Supplement
};

TEST(FoldTest, FoldsVariantsToTheirCharacters) {
  struct Case {
    char32_t c;
    const char* folded;  // "" for none
  };
  const Case cases[] = {
      {0x1D465, "x"},  {0x1D431, "x"},  {0x1D569, "x"},  {0x1D7D0, "2"},
      {0x1D6C0, "Ω"},  {0x1D6A4, "ı"},  {0x1D6A5, "ȷ"},  {0x1D6C1, "∇"},
      {0x1D6DB, "∂"},  {0x1D6F3, "Θ"},  {0x1D7CA, "Ϝ"},  {0x1F110, "(A)"},
      {0x1F100, "0."}, {0x1F101, "0,"}, {0x1F12D, "CD"}, {0x2469, "10"},
      {0x249C, "(a)"}, {0x2474, "(1)"}, {0x2488, "1."},  {0x24D0, "a"},
      {0x24EA, "0"},   {0x212C, "B"},   {0x210E, "h"},   {0x211C, "R"},
      {0xFF08, "("},   {0xFF5C, "|"},   {0x2115, ""},    {0x2124, ""},
      {0x211A, ""},    {0x211D, ""},    {0x2102, ""},    {0x24EB, ""},
      {0x1F1E6, ""},   {0x1D455, ""},   {U'x', ""},      {0x00B2, ""},
      {0x1F600, ""},   {0x10FFFF, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf8(FoldCharacter(c.c)), c.folded)
        << std::hex << static_cast<unsigned>(c.c);
  }
}

// A mapped character is final: no row maps to a character that another row
// maps again, and none to a character that folds.
TEST(FoldTest, SignCharactersMapOnceToPlainCharacters) {
  for (const SignCharacter& sign : kSignCharacters) {
    EXPECT_EQ(FindSignCharacter(sign.to), nullptr)
        << std::hex << static_cast<unsigned>(sign.from);
    EXPECT_TRUE(FoldCharacter(sign.to).empty())
        << std::hex << static_cast<unsigned>(sign.from);
    EXPECT_TRUE(FoldCharacter(sign.from).empty())
        << std::hex << static_cast<unsigned>(sign.from);
  }
}

#if !defined(_WIN32)
// The table is ICU's NFKD: each character of the blocks folds exactly when
// its decomposition differs from it and lies in the BMP, and to that.
TEST(FoldTest, IsTheCompatibilityDecompositionOfIcu) {
  UErrorCode status = U_ZERO_ERROR;
  const UNormalizer2* nfkd = unorm2_getNFKDInstance(&status);
  ASSERT_TRUE(U_SUCCESS(status));
  int folded = 0;
  for (const Block& block : kBlocks) {
    for (char32_t c = block.first; c <= block.last; ++c) {
      UChar source[2];
      int32_t length = 0;
      U16_APPEND_UNSAFE(source, length, static_cast<UChar32>(c));
      UChar out[64];
      status = U_ZERO_ERROR;
      int32_t size = unorm2_normalize(nfkd, source, length, out, 64, &status);
      ASSERT_TRUE(U_SUCCESS(status));
      std::u16string expected(out, out + size);
      bool in_bmp = true;
      for (char16_t unit : expected) in_bmp &= unit < 0xD800 || unit >= 0xE000;
      if (expected == std::u16string(source, source + length) || !in_bmp) {
        expected.clear();
      }
      EXPECT_EQ(std::u16string(FoldCharacter(c)), expected)
          << std::hex << static_cast<unsigned>(c);
      folded += !expected.empty();
    }
  }
  // Every assigned mathematical alphanumeric has a decomposition (996), as
  // do 139 enclosed alphanumerics and 78 of the supplement.
  EXPECT_EQ(folded, 996 + 139 + 78);
}
#endif

// The records of <tag>text</tag>, or the converter's message.
std::string Read(const std::string& tag, const std::string& text) {
  host::Formula formula;
  MathmlError error;
  host::Formula::Node root = FromMathml(
      "<math><" + tag + ">" + text + "</" + tag + "></math>", formula, &error);
  return root != nullptr ? Picture(root) : "refused: " + error.message;
}

// The text as character references, so that "<" and "&" fold safely.
std::string References(std::u16string_view text) {
  std::string out;
  for (char16_t unit : text) {
    char reference[16];
    std::snprintf(reference, sizeof(reference), "&#x%X;",
                  static_cast<unsigned>(unit));
    out += reference;
  }
  return out;
}

TEST(FoldTest, ConverterReadsEveryVariantAsItsPlainForm) {
  for (const Block& block : kBlocks) {
    for (char32_t c = block.first; c <= block.last; ++c) {
      char reference[16];
      std::snprintf(reference, sizeof(reference), "&#x%X;",
                    static_cast<unsigned>(c));
      std::u16string_view plain = FoldCharacter(c);
      for (const char* tag : {"mi", "mn", "mo"}) {
        std::string read = Read(tag, reference);
        if (!plain.empty()) {
          EXPECT_EQ(read, Read(tag, References(plain)))
              << tag << " " << reference;
        } else if (c <= 0xFFFF) {
          EXPECT_EQ(read.rfind("refused", 0), std::string::npos)
              << tag << " " << reference << ": " << read;
        } else {
          EXPECT_NE(read.find("does not fit one host character"),
                    std::string::npos)
              << tag << " " << reference << ": " << read;
        }
      }
    }
  }
}

TEST(FoldTest, ConverterReadsVariantsInEveryToken) {
  struct Case {
    const char* tag;
    const char* text;
    const char* records;
  };
  const Case cases[] = {
      {"mi", "&#x1D6C0;", "[Ω]"},
      {"mi", "&#x1D6A4;&#x1D6A5;", "[ıȷ]"},
      {"mi", "&#x1F110;", "[(A)]"},
      {"mn", "&#x2469;", "[10]"},
      {"mn", "&#x1D7CF;&#x1D7CE;", "[10]"},
      {"mo", "&#x249C;", "[(a)]"},
      {"mo", "&#xFF0B;", "[+]"},
      {"mi", "&#x2115;", "[ℕ]"},
      {"mi", "&#x212C;", "[B]"},
      {"mi", "&#x1D42C;&#x1D422;&#x1D427;", "[fn30pow[][]]"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Read(c.tag, c.text), c.records) << c.tag << " " << c.text;
  }
}

// What MathJax, KaTeX and Temml write for the same sign reads alike.
TEST(FoldTest, ConverterReadsLookAlikesAsTheNotationsSigns) {
  struct Case {
    const char* name;
    const char* mathml;
    const char* records;
  };
  const Case cases[] = {
      {"KaTeX's bars |x|",
       "<mi mathvariant=\"normal\">&#x2223;</mi><mi>x</mi>"
       "<mi mathvariant=\"normal\">&#x2223;</mi>",
       "[|x|]"},
      {"MathJax's \\mid", "<mi>a</mi><mo>&#x2223;</mo><mi>b</mi>", "[a|b]"},
      {"KaTeX's \\not=", "<mo>=&#x338;</mo>", "[≠]"},
      {"Temml's \\not\\in", "<mo>&#x2208;&#x338;</mo>", "[∉]"},
      {"negated divides", "<mo>&#x2223;&#x338;</mo>", "[∤]"},
      {"overlay on a fullwidth sign", "<mo>&#xFF1D;&#x338;</mo>", "[≠]"},
      {"number sets as MathJax and KaTeX write them",
       "<mi mathvariant=\"double-struck\">R</mi>"
       "<mi mathvariant=\"double-struck\">N</mi>"
       "<mi mathvariant=\"double-struck\">A</mi>"
       "<mi mathvariant=\"bold\">R</mi>",
       "[ℝℕAR]"},
      {"number sets as Temml writes them", "<mi>&#x211D;</mi><mi>&Zopf;</mi>",
       "[ℝℤ]"},
      {"overlay on a sign without a negation", "<mo>+&#x338;</mo>",
       "[+\u0338]"},
      {"Temml's \\perp", "<mo>&#x27C2;</mo>", "[⊥]"},
      {"Temml's \\varnothing", "<mi>&#x2300;</mi>", "[∅]"},
      {"MathJax's \\square", "<mi>&#x25FB;</mi>", "[□]"},
      {"set minus stays itself (a backslash is no file name)",
       "<mo>&#x2216;</mo><mi>&#x2216;</mi>", "[∖∖]"},
      {"old angle brackets", "<mo>&#x2329;</mo><mi>a</mi><mo>&#x232A;</mo>",
       "[⟨a⟩]"},
      {"Temml's \\hat", "<mover><mi>x</mi><mo>&#x2C6;</mo></mover>",
       "[xtwo[][^]]"},
      {"KaTeX's \\vec", "<mover><mi>v</mi><mo>&#x20D7;</mo></mover>",
       "[vtwo[][→]]"},
      {"bars over: KaTeX, Temml, MathJax",
       "<mo>&#x2C9;</mo><mo>&#x203E;</mo><mo>&#x2015;</mo>", "[¯¯¯]"},
      {"MathJax's double and triple primes",
       "<mo>&#x2033;</mo><mo>&#x2034;</mo>", "[′′′′′]"},
      {"hyphens as minus",
       "<mo>&#x2010;</mo><mo>&#x2011;</mo><mn>&#x2012;1</mn>", "[---1]"},
      {"a hyphen in text stays", "<mtext>x&#x2010;as</mtext>", "[x‐as]"},
      {"MathML's differential d and exponential e",
       "<mi>&#x2146;</mi><mi>x</mi><mo>+</mo><msup><mi>&#x2147;</mi><mn>2</mn>"
       "</msup>",
       "[dx+epow[2]]"},
  };
  for (const Case& c : cases) {
    host::Formula formula;
    MathmlError error;
    host::Formula::Node root = FromMathml(
        "<math>" + std::string(c.mathml) + "</math>", formula, &error);
    ASSERT_NE(root, nullptr) << c.name << ": " << error.message;
    EXPECT_EQ(Picture(root), c.records) << c.name;
  }
}

}  // namespace
}  // namespace dutch::speak
