#include "tools/speak/reading/glossary.h"

#include <algorithm>
#include <map>
#include <string>

#include "exports/dutch.h"
#include "host/formula.h"

namespace dutch::speak {

extern const char kGlossData[];  // glosses.tsv, generated at build time

namespace {

struct Row {
  std::u16string name;
  std::u16string gloss;
  std::string example;  // UTF-8, empty when the data file gives none
};

// The rows of glosses.tsv in file order.
const std::vector<Row>& Rows() {
  static const std::vector<Row> rows = [] {
    std::vector<Row> parsed;
    std::string_view data(kGlossData);
    while (!data.empty()) {
      std::size_t end = data.find('\n');
      std::string_view line = data.substr(0, end);
      data.remove_prefix(end == std::string_view::npos ? data.size() : end + 1);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      if (line.empty() || line.front() == '#') continue;
      std::size_t tab = line.find('\t');
      if (tab == std::string_view::npos) continue;
      std::string_view rest = line.substr(tab + 1);
      std::size_t second = rest.find('\t');
      std::string_view example =
          second == std::string_view::npos ? "" : rest.substr(second + 1);
      parsed.push_back({host::FromUtf8(line.substr(0, tab)),
                        host::FromUtf8(rest.substr(0, second)),
                        std::string(example)});
    }
    return parsed;
  }();
  return rows;
}

const std::map<std::u16string, const Row*, std::less<>>& Table() {
  static const auto table = [] {
    std::map<std::u16string, const Row*, std::less<>> map;
    for (const Row& row : Rows()) map.emplace(row.name, &row);
    return map;
  }();
  return table;
}

constexpr std::u16string_view kScaleFolder = u"M_GN_P\\";

bool StartsWith(std::u16string_view text, std::u16string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

bool EndsWith(std::u16string_view text, std::u16string_view suffix) {
  return text.size() >= suffix.size() &&
         text.substr(text.size() - suffix.size()) == suffix;
}

// The scale number k of "M_GN_P\k_p" or "M_GN_P\k_b", or 0.
int ScaleNumber(std::u16string_view name) {
  if (!StartsWith(name, kScaleFolder) || name.size() < kScaleFolder.size() + 3)
    return 0;
  if (!EndsWith(name, u"_p") && !EndsWith(name, u"_b")) return 0;
  std::u16string_view digits =
      name.substr(kScaleFolder.size(), name.size() - kScaleFolder.size() - 2);
  if (digits.size() > 6 || digits.front() == u'0') return 0;
  int k = 0;
  for (char16_t ch : digits) {
    if (ch < u'0' || ch > u'9') return 0;
    k = k * 10 + (ch - u'0');
  }
  return k;
}

std::u16string ScaleName(int k, char16_t form) {
  std::u16string name(kScaleFolder);
  name += host::FromUtf8(std::to_string(k));
  name += u'_';
  name += form;
  return name;
}

// The middle of "FOLDER\middle_suffix" with its "0" characters dropped.
std::u16string NonZero(std::u16string_view middle) {
  std::u16string kept;
  for (char16_t ch : middle) {
    if (ch != u'0') kept += ch;
  }
  return kept;
}

}  // namespace

std::u16string Gloss(std::u16string_view name) {
  auto found = Table().find(name);
  if (found != Table().end()) return found->second->gloss;
  // Scale words past the data file's last one: ten to the power 3(k - 1).
  if (int k = ScaleNumber(name); k >= 2) {
    return u"tien tot de macht " + host::FromUtf8(std::to_string(3 * (k - 1)));
  }
  constexpr std::u16string_view kLetter = u"Bukvi\\";
  if (StartsWith(name, kLetter) && EndsWith(name, u"_b") &&
      name.size() > kLetter.size() + 2) {
    return std::u16string(
        name.substr(kLetter.size(), name.size() - kLetter.size() - 2));
  }
  // Readers fed with characters other than digits (a root index "n+1"):
  // the characters in the digits' places.
  constexpr std::u16string_view kOrdinal = u"M_MN_O\\";
  if (StartsWith(name, kOrdinal) && EndsWith(name, u"_1")) {
    return NonZero(name.substr(kOrdinal.size(),
                               name.size() - kOrdinal.size() - 2)) +
           u"-de";
  }
  constexpr std::u16string_view kNumber = u"M_MN_C\\";
  if (StartsWith(name, kNumber) && name.size() > kNumber.size() + 2) {
    std::u16string kept =
        NonZero(name.substr(kNumber.size(), name.size() - kNumber.size() - 2));
    if (!kept.empty()) return kept;
  }
  return std::u16string(name);
}

bool Listed(std::u16string_view name) {
  return Table().find(name) != Table().end();
}

std::string Example(std::u16string_view name) {
  auto found = Table().find(name);
  return found != Table().end() ? found->second->example : std::string();
}

std::vector<std::u16string> Inventory(int triads) {
  int last_listed = 0;
  for (const Row& row : Rows()) {
    last_listed = std::max(last_listed, ScaleNumber(row.name));
  }
  std::vector<std::u16string> names;
  for (const Row& row : Rows()) {
    int k = ScaleNumber(row.name);
    if (k <= triads) names.push_back(row.name);
    // Scale words beyond the data file go after its last scale row.
    if (k == last_listed && row.name.back() == u'b') {
      for (int extra = k + 1; extra <= triads; ++extra) {
        names.push_back(ScaleName(extra, u'p'));
        names.push_back(ScaleName(extra, u'b'));
      }
    }
  }
  return names;
}

std::vector<std::u16string> SplitText(std::u16string_view text) {
  // The reference splitter of dutch.h, the one a host is given.
  const auto* units = reinterpret_cast<const uint16_t*>(text.data());
  const auto length = static_cast<int32_t>(text.size());
  std::vector<std::u16string> fragments;
  for (int32_t start = 0; start < length;) {
    int32_t end = DutchFragmentEnd(units, length, start);
    if (end > start) fragments.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return fragments;
}

}  // namespace dutch::speak
