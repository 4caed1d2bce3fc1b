#include "tools/speak/officemath/word.h"

#include <utility>

#include "tools/speak/notation/notation.h"
#include "tools/speak/officemath/omml.h"

namespace dutch::speak::officemath {
namespace {

// Levels a part may nest around its formulas (document, body, tables, text
// boxes) beside the formula's own, which the MathML reader bounds.
constexpr int kPartDepth = 64;

// The first element of `root`'s tree nested deeper than kMaxDepth (`root`
// is at depth 1), or null; without recursion.
const xml::Node* TooDeep(const xml::Node& root) {
  std::vector<std::pair<const xml::Node*, int>> stack = {{&root, 1}};
  while (!stack.empty()) {
    auto [node, depth] = stack.back();
    stack.pop_back();
    if (depth > kMaxDepth) return node;
    for (const xml::Node& kid : node->children) {
      if (kid.IsElement()) stack.emplace_back(&kid, depth + 1);
    }
  }
  return nullptr;
}

class PartWalker {
 public:
  explicit PartWalker(std::vector<WordFormula>* formulas)
      : formulas_(formulas) {}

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
    OmmlError error;
    if (const xml::Node* deep = TooDeep(omath)) {
      formula.error = "elements nested deeper than " +
                      std::to_string(kMaxDepth) + "; speak does not read it";
      formula.offset = deep->offset;
    } else if (!OmmlToMathml(omath, scope_, &formula.math, &error)) {
      formula.math = xml::Node();
      formula.error = std::move(error.message);
      formula.offset = error.offset;
    }
    formulas_->push_back(std::move(formula));
  }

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
  PartWalker walker(formulas);
  for (const xml::Node& node : document.top) walker.Visit(node, 0);
  return true;
}

host::Formula::Node ReadWordFormula(WordFormula& word, std::string_view text,
                                    host::Formula& formula, MathmlError* error,
                                    const MathmlOptions& options) {
  return FromMathmlTree(&word.math, text, formula, error, options);
}

}  // namespace dutch::speak::officemath
