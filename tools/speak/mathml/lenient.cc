#include "tools/speak/mathml/lenient.h"

#include <algorithm>
#include <string>
#include <utility>

#include "tools/speak/mathml/canonical.h"

namespace dutch::speak {
namespace {

using xml::Node;

// Element names as the readings keep them (views into this table).
constexpr std::array<std::string_view, 11> kLenientElements = {
    "msup",  "msub",  "msubsup", "mover",  "munder",    "munderover",
    "mfrac", "mroot", "mtr",     "merror", "mlabeledtr"};

// Script and fraction elements by the number of children they take.
struct Arity {
  std::string_view name;
  std::size_t children;
};
constexpr std::array<Arity, 8> kArities = {{{"msup", 2},
                                            {"msub", 2},
                                            {"msubsup", 3},
                                            {"mover", 2},
                                            {"munder", 2},
                                            {"munderover", 3},
                                            {"mfrac", 2},
                                            {"mroot", 2}}};

std::size_t ArityOf(std::string_view name) {
  for (const Arity& arity : kArities) {
    if (arity.name == name) return arity.children;
  }
  return 0;
}

// `name` as a view into kLenientElements, or empty for another element.
std::string_view Kept(std::string_view name) {
  for (std::string_view kept : kLenientElements) {
    if (kept == name) return kept;
  }
  return {};
}

std::size_t ElementCount(const Node& node) {
  return static_cast<std::size_t>(
      std::count_if(node.children.begin(), node.children.end(),
                    [](const Node& kid) { return kid.IsElement(); }));
}

bool IsInvisibleOperator(const Node& node) {
  if (!IsMathmlElement(&node, "mo")) return false;
  std::u32string text = TrimMathmlSpace(DecodeMathmlText(TokenString(node)));
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char32_t c) {
    return c >= 0x2061 && c <= 0x2064;
  });
}

const Node* FirstElement(const Node& node) {
  for (const Node& kid : node.children) {
    if (kid.IsElement()) return &kid;
  }
  return nullptr;
}

bool IsBlank(const Node& node) {
  return !node.IsElement() &&
         TrimMathmlSpace(DecodeMathmlText(node.text)).empty();
}

Node Element(std::string name, std::size_t offset) {
  Node node;
  node.name = std::move(name);
  node.offset = offset;
  return node;
}

// `local` with the prefix of `like` ("mml:" for "mml:mtr").
std::string Prefixed(const Node& like, std::string_view local) {
  std::size_t colon = like.name.rfind(':');
  return (colon == std::string::npos ? "" : like.name.substr(0, colon + 1)) +
         std::string(local);
}

class Reader {
 public:
  explicit Reader(std::vector<LenientReading>* readings)
      : readings_(readings) {}

  void Read(Node* node) {
    if (!node->IsElement()) return;
    // The name as a view into kLenientElements: the node may be renamed.
    std::string_view name = Kept(node->LocalName());
    std::size_t arity = ArityOf(name);
    if (arity > 0) Scripts(node, name, arity);
    if (name == "mtr" || name == "mlabeledtr") Cells(node, name);
    for (Node& kid : node->children) Read(&kid);
    EmptyErrors(node);
  }

 private:
  void Note(const char* key, const Node& node, std::string_view name) {
    readings_->push_back({FindLenientForm(key), node.offset, name});
  }

  // A script or fraction: bare text (an arrow drawn over nothing) as an
  // operator, an invisible operator beyond the children it takes left out,
  // a script of its base only read as that base.
  void Scripts(Node* node, std::string_view name, std::size_t arity) {
    bool text = false;
    for (Node& kid : node->children) {
      if (kid.IsElement() || IsBlank(kid)) continue;
      std::size_t offset = kid.offset;
      Node token = Element(Prefixed(*node, "mo"), offset);
      token.children.push_back(std::move(kid));
      kid = std::move(token);
      text = true;
    }
    if (text) Note("mathml.bare-text", *node, name);
    bool dropped = false;
    while (ElementCount(*node) > arity) {
      // The first invisible operator after the base.
      auto extra = std::find_if(
          node->children.begin(), node->children.end(), [&](const Node& kid) {
            return &kid != FirstElement(*node) && IsInvisibleOperator(kid);
          });
      if (extra == node->children.end()) break;
      node->children.erase(extra);
      dropped = true;
    }
    if (dropped) Note("mathml.extra-invisible-child", *node, name);
    if (ElementCount(*node) == 1 &&
        (name == "msup" || name == "msub" || name == "msubsup")) {
      // The base alone: the script as a row of it.
      node->name = Prefixed(*node, "mrow");
      Note("mathml.script-without-script", *node, name);
    }
  }

  // A table row: a child that is no cell as a cell of its own.
  void Cells(Node* row, std::string_view name) {
    bool wrapped = false;
    for (Node& kid : row->children) {
      if (!kid.IsElement() || IsMathmlElement(&kid, "mtd")) continue;
      Node cell = Element(Prefixed(*row, "mtd"), kid.offset);
      cell.children.push_back(std::move(kid));
      kid = std::move(cell);
      wrapped = true;
    }
    if (wrapped) Note("mathml.cell-without-mtd", *row, name);
  }

  // An empty <merror> (an editor's mark for a tag) among `node`'s children
  // is left out.
  void EmptyErrors(Node* node) {
    auto empty_error = [](const Node& kid) {
      return IsMathmlElement(&kid, "merror") &&
             std::all_of(kid.children.begin(), kid.children.end(), IsBlank);
    };
    std::vector<Node>& kids = node->children;
    for (const Node& kid : kids) {
      if (empty_error(kid)) Note("mathml.empty-merror", kid, "merror");
    }
    kids.erase(std::remove_if(kids.begin(), kids.end(), empty_error),
               kids.end());
  }

  std::vector<LenientReading>* readings_;
};

}  // namespace

const LenientForm* FindLenientForm(std::string_view key) {
  for (const LenientForm& form : kLenientForms) {
    if (form.key == key) return &form;
  }
  return nullptr;
}

std::string LenientReading::Message() const {
  return "<" + std::string(element) + "> " + std::string(form->seen) + ": " +
         std::string(form->assumed);
}

void ReadLeniently(xml::Node* math, std::vector<LenientReading>* readings) {
  Reader(readings).Read(math);
  std::stable_sort(readings->begin(), readings->end(),
                   [](const LenientReading& a, const LenientReading& b) {
                     return a.offset < b.offset;
                   });
}

}  // namespace dutch::speak
