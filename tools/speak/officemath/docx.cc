#include "tools/speak/officemath/docx.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

#include "tools/speak/mathml/xml.h"

namespace dutch::speak::officemath {
namespace {

constexpr std::string_view kWordml =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.";

// The kinds of part read, in reading order; the main part in each of its
// variants.
constexpr std::array<std::string_view, 8> kTextContentTypes = {
    kWordMainContentType,
    "application/vnd.ms-word.document.macroEnabled.main+xml",
    "application/vnd.openxmlformats-officedocument.wordprocessingml."
    "template.main+xml",
    "application/vnd.ms-word.template.macroEnabledTemplate.main+xml",
    "application/vnd.openxmlformats-officedocument.wordprocessingml."
    "footnotes+xml",
    "application/vnd.openxmlformats-officedocument.wordprocessingml."
    "endnotes+xml",
    "application/vnd.openxmlformats-officedocument.wordprocessingml."
    "header+xml",
    "application/vnd.openxmlformats-officedocument.wordprocessingml."
    "footer+xml",
};
constexpr std::size_t kMainVariants = 4;

// Whether `a` comes before `b` with runs of digits compared as numbers.
bool NaturalLess(const std::string& a, const std::string& b) {
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (std::isdigit(static_cast<unsigned char>(a[i])) &&
        std::isdigit(static_cast<unsigned char>(b[j]))) {
      std::size_t ei = i, ej = j;
      while (ei < a.size() && std::isdigit(static_cast<unsigned char>(a[ei])))
        ++ei;
      while (ej < b.size() && std::isdigit(static_cast<unsigned char>(b[ej])))
        ++ej;
      std::string_view na = std::string_view(a).substr(i, ei - i);
      std::string_view nb = std::string_view(b).substr(j, ej - j);
      while (na.size() > 1 && na[0] == '0') na.remove_prefix(1);
      while (nb.size() > 1 && nb[0] == '0') nb.remove_prefix(1);
      if (na.size() != nb.size()) return na.size() < nb.size();
      if (na != nb) return na < nb;
      i = ei;
      j = ej;
    } else {
      if (a[i] != b[j]) return a[i] < b[j];
      ++i;
      ++j;
    }
  }
  return a.size() - i < b.size() - j;
}

// The Override elements of [Content_Types].xml: part name (without its
// leading "/") and content type.
bool Overrides(std::string_view content_types,
               std::vector<std::pair<std::string, std::string>>* overrides,
               std::string* error) {
  xml::Document document;
  xml::Error xml_error;
  if (!xml::Parse(content_types, 8, &document, &xml_error)) {
    *error = "[Content_Types].xml is not well-formed XML: " + xml_error.message;
    return false;
  }
  for (const xml::Node& top : document.top) {
    for (const xml::Node& entry : top.children) {
      if (!entry.IsElement() || entry.LocalName() != "Override") continue;
      const std::string* name = entry.Attribute("PartName");
      const std::string* type = entry.Attribute("ContentType");
      if (name == nullptr || type == nullptr) continue;
      std::string part = *name;
      if (part.starts_with("/")) part.erase(0, 1);
      overrides->emplace_back(std::move(part), *type);
    }
  }
  return true;
}

// The content type's place in kTextContentTypes, the main part's variants
// sharing one; kTextContentTypes.size() for a part that is not read.
std::size_t Rank(std::string_view type) {
  auto found =
      std::find(kTextContentTypes.begin(), kTextContentTypes.end(), type);
  std::size_t rank =
      static_cast<std::size_t>(found - kTextContentTypes.begin());
  return rank < kMainVariants ? 0 : rank;
}

}  // namespace

bool IsWordPackage(std::string_view content_types) {
  std::vector<std::pair<std::string, std::string>> overrides;
  std::string error;
  if (!Overrides(content_types, &overrides, &error)) return false;
  return std::any_of(overrides.begin(), overrides.end(),
                     [](const auto& entry) { return Rank(entry.second) == 0; });
}

bool WordTextParts(std::string_view content_types,
                   std::vector<std::string>* parts, std::string* error) {
  std::vector<std::pair<std::string, std::string>> overrides;
  if (!Overrides(content_types, &overrides, error)) return false;
  std::vector<std::pair<std::size_t, std::string>> ranked;
  for (auto& [name, type] : overrides) {
    std::size_t rank = Rank(type);
    if (rank < kTextContentTypes.size()) ranked.emplace_back(rank, name);
  }
  std::sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
    return a.first != b.first ? a.first < b.first
                              : NaturalLess(a.second, b.second);
  });
  if (ranked.empty() || ranked[0].first != 0) {
    *error = "[Content_Types].xml names no Word main part (" +
             std::string(kWordml) + "document.main+xml)";
    return false;
  }
  for (auto& [rank, name] : ranked) parts->push_back(std::move(name));
  return true;
}

}  // namespace dutch::speak::officemath
