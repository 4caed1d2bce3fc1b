#include "tools/speak/officemath/word.h"

#include <utility>

#include "tools/speak/mathml/xml.h"
#include "tools/speak/notation/notation.h"
#include "tools/speak/officemath/omml.h"

namespace dutch::speak::officemath {
namespace {

// The end of the element named `name` whose start tag begins at `start`:
// past its "/>", or past the first end tag of that name (an m:oMath holds
// no other m:oMath). The part's end when there is none.
std::size_t ElementEnd(std::string_view text, std::size_t start,
                       std::string_view name) {
  char quote = 0;
  for (std::size_t i = start; i < text.size(); ++i) {
    if (quote != 0) {
      if (text[i] == quote) quote = 0;
    } else if (text[i] == '"' || text[i] == '\'') {
      quote = text[i];
    } else if (text[i] == '>') {
      if (text[i - 1] == '/') return i + 1;
      break;
    }
  }
  std::string close = "</" + std::string(name);
  for (std::size_t at = text.find(close, start); at != std::string_view::npos;
       at = text.find(close, at + 1)) {
    std::size_t end = at + close.size();
    while (end < text.size() && (text[end] == ' ' || text[end] == '\t' ||
                                 text[end] == '\n' || text[end] == '\r')) {
      ++end;
    }
    if (end < text.size() && text[end] == '>') return end + 1;
  }
  return text.size();
}

// The declarations among `declarations` (` xmlns:p="uri"` each) whose
// prefix `element` uses in a name; the default namespace's always.
std::string UsedDeclarations(std::string_view declarations,
                             std::string_view element) {
  std::string used;
  for (std::size_t at = 0; at < declarations.size();) {
    std::size_t next = declarations.find(" xmlns", at + 1);
    if (next == std::string_view::npos) next = declarations.size();
    std::string_view one = declarations.substr(at, next - at);
    std::size_t equals = one.find('=');
    std::string_view prefix =
        one.starts_with(" xmlns:") ? one.substr(7, equals - 7) : "";
    bool needed = prefix.empty();
    for (char before : {'<', '/', ' '}) {
      needed =
          needed || element.find(std::string(1, before) + std::string(prefix) +
                                 ":") != std::string_view::npos;
    }
    if (needed) used += one;
    at = next;
  }
  return used;
}

class PartWalker {
 public:
  PartWalker(std::string_view text, std::vector<WordFormula>* formulas)
      : text_(text), formulas_(formulas) {}

  // Visits `node` and what it holds, with `paragraph` the innermost one.
  void Visit(const xml::Node& node, int paragraph) {
    if (!node.IsElement()) return;
    std::size_t mark = scope_.Push(node);
    Vocabulary vocabulary = scope_.Of(node);
    std::string_view name = node.LocalName();
    if (vocabulary == Vocabulary::kMath && name == "oMath") {
      Formula(node, paragraph);
    } else if (!Skipped(vocabulary, name)) {
      if (vocabulary == Vocabulary::kWord && name == "p") {
        paragraph = ++paragraphs_;
      }
      for (const xml::Node& kid : node.children) Visit(kid, paragraph);
    }
    scope_.Pop(mark);
  }

 private:
  // Content that is not in the document as it reads: deleted text, and the
  // fallback that repeats an alternate content's choice.
  static bool Skipped(Vocabulary vocabulary, std::string_view name) {
    return (vocabulary == Vocabulary::kWord &&
            (name == "del" || name == "moveFrom")) ||
           (vocabulary == Vocabulary::kMarkup && name == "Fallback");
  }

  void Formula(const xml::Node& omath, int paragraph) {
    WordFormula formula;
    formula.paragraph = paragraph;
    formula.offset = omath.offset;
    std::size_t name_end = omath.offset + 1 + omath.name.size();
    std::size_t end = ElementEnd(text_, omath.offset, omath.name);
    std::string_view element = text_.substr(omath.offset, end - omath.offset);
    formula.omml =
        std::string(text_.substr(omath.offset, name_end - omath.offset)) +
        UsedDeclarations(scope_.Declarations(omath), element) +
        std::string(text_.substr(name_end, end - name_end));
    formulas_->push_back(std::move(formula));
  }

  std::string_view text_;
  std::vector<WordFormula>* formulas_;
  Namespaces scope_;
  int paragraphs_ = 0;
};

}  // namespace

bool ReadWordPart(std::string_view text, std::vector<WordFormula>* formulas,
                  WordPartError* error) {
  std::size_t doctype = text.find("<!DOCTYPE");
  if (doctype != std::string_view::npos) {
    *error = {doctype, "a DOCTYPE, which no Word document carries"};
    return false;
  }
  xml::Document document;
  xml::Error xml_error;
  if (!xml::Parse(text, kMaxDepth + kPartDepth, &document, &xml_error)) {
    std::string message = xml_error.kind == xml::Error::Kind::kTooDeep
                              ? "elements nested deeper than " +
                                    std::to_string(kMaxDepth + kPartDepth)
                          : xml_error.kind == xml::Error::Kind::kEmpty
                              ? std::string("no element at all")
                              : "not well-formed XML: " + xml_error.message;
    *error = {xml_error.offset, std::move(message)};
    return false;
  }
  PartWalker walker(text, formulas);
  for (const xml::Node& node : document.top) walker.Visit(node, 0);
  return true;
}

}  // namespace dutch::speak::officemath
