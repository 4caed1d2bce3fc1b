// Writes the fold table of mathml/fold.cc: for every character that the
// fold covers and that ICU's compatibility decomposition (NFKD) changes
// into characters of the Basic Multilingual Plane, those characters.
//
// Built and run on the build machine with its own compiler and ICU, so that
// every build (the cross-compiled Windows build too, which has no ICU) gets
// the same table. Usage: make_fold_table OUTPUT
#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/uversion.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

// Single characters of the BMP that fold: the letterlike symbols that stand
// in the gaps of the mathematical alphabets (script B is U+212C, not in
// U+1D49C..), the double-struck italic D d e i j of MathML's &DD; &dd; &ee;
// &ii; &ij;, and the multiple primes (″ is ′′). Left out: the double-struck
// C, N, Q, R and Z, which name the number sets.
constexpr char32_t kSingles[] = {
    0x210A, 0x210B, 0x210C, 0x210D, 0x210E, 0x2110, 0x2111, 0x2112,
    0x2119, 0x211B, 0x211C, 0x2128, 0x212C, 0x212D, 0x212F, 0x2130,
    0x2131, 0x2133, 0x2134, 0x2145, 0x2146, 0x2147, 0x2148, 0x2149,
    0x2033, 0x2034, 0x2057};

struct Range {
  char32_t first, last;
};

// The enclosed alphanumerics (⑩, ⒜), the fullwidth forms of ASCII (as East
// Asian input writes them), and everything beyond U+FFFF.
constexpr Range kRanges[] = {
    {0x2460, 0x24FF}, {0xFF01, 0xFF5E}, {0x10000, 0x10FFFF}};

// The NFKD of `c` if it differs from `c` and lies wholly in the BMP
// (outside the surrogates and controls); else empty.
std::u16string Fold(const UNormalizer2* nfkd, char32_t c) {
  UChar source[2];
  int32_t length = 0;
  U16_APPEND_UNSAFE(source, length, static_cast<UChar32>(c));
  UChar folded[64];
  UErrorCode status = U_ZERO_ERROR;
  int32_t size = unorm2_normalize(nfkd, source, length, folded, 64, &status);
  if (U_FAILURE(status) || size == 0) return {};
  std::u16string out(folded, folded + size);
  if (out == std::u16string(source, source + length)) return {};
  for (char16_t unit : out) {
    if (unit < 0x20 || (unit >= 0x7F && unit < 0xA0) ||
        (unit >= 0xD800 && unit < 0xE000)) {
      return {};
    }
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_fold_table OUTPUT\n");
    return 2;
  }
  UErrorCode status = U_ZERO_ERROR;
  const UNormalizer2* nfkd = unorm2_getNFKDInstance(&status);
  if (U_FAILURE(status)) {
    std::fprintf(stderr, "make_fold_table: ICU: %s\n", u_errorName(status));
    return 1;
  }
  std::vector<char32_t> characters(std::begin(kSingles),
                                   std::end(kSingles));
  for (const Range& range : kRanges) {
    for (char32_t c = range.first; c <= range.last; ++c) {
      characters.push_back(c);
    }
  }
  std::string entries, pool;
  std::size_t pool_size = 0, count = 0;
  std::vector<char32_t> sorted = characters;
  std::sort(sorted.begin(), sorted.end());
  for (char32_t c : sorted) {
    std::u16string folded = Fold(nfkd, c);
    if (folded.empty()) continue;
    char line[64];
    std::snprintf(line, sizeof(line), "    {0x%04X, %zu, %zu},\n",
                  static_cast<unsigned>(c), pool_size, folded.size());
    entries += line;
    for (char16_t unit : folded) {
      std::snprintf(line, sizeof(line), "0x%04X,", static_cast<unsigned>(unit));
      pool += line;
      pool += (++pool_size % 10 == 0) ? "\n    " : " ";
    }
    ++count;
  }
  // The relations that a long solidus overlay (U+0338) negates, as KaTeX
  // and Temml write \not=: the BMP characters whose canonical
  // decomposition is a character and U+0338.
  const UNormalizer2* nfd = unorm2_getNFDInstance(&status);
  if (U_FAILURE(status)) {
    std::fprintf(stderr, "make_fold_table: ICU: %s\n", u_errorName(status));
    return 1;
  }
  std::vector<std::pair<char16_t, char16_t>> pairs;
  for (char32_t c = 0x80; c < 0xFFFF; ++c) {
    UChar parts[8];
    status = U_ZERO_ERROR;
    int32_t size = unorm2_getRawDecomposition(nfd, c, parts, 8, &status);
    if (U_SUCCESS(status) && size == 2 && parts[1] == 0x0338) {
      pairs.emplace_back(parts[0], static_cast<char16_t>(c));
    }
  }
  std::sort(pairs.begin(), pairs.end());
  std::string negations;
  for (const auto& [base, negated] : pairs) {
    char line[64];
    std::snprintf(line, sizeof(line), "    {0x%04X, 0x%04X},\n",
                  static_cast<unsigned>(base), static_cast<unsigned>(negated));
    negations += line;
  }
  UVersionInfo icu, unicode;
  u_getVersion(icu);
  u_getUnicodeVersion(unicode);
  char icu_text[U_MAX_VERSION_STRING_LENGTH];
  char unicode_text[U_MAX_VERSION_STRING_LENGTH];
  u_versionToString(icu, icu_text);
  u_versionToString(unicode, unicode_text);

  std::FILE* out = std::fopen(argv[1], "w");
  if (out == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  std::fprintf(out,
               "// Generated by make_fold_table.cc with ICU %s (Unicode %s):"
               " the NFKD\n// of %zu characters; do not edit.\n"
               "constexpr char16_t kFoldPool[] = {\n    %s};\n"
               "constexpr FoldEntry kFoldEntries[] = {\n%s};\n"
               "// Sorted by the character negated.\n"
               "constexpr Negation kNegations[] = {\n%s};\n",
               icu_text, unicode_text, count, pool.c_str(), entries.c_str(),
               negations.c_str());
  if (std::fclose(out) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
