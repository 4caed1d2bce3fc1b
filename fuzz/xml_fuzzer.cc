// The two XML readers of speak's MathML input side by side: the Windows
// build's own (xml_reader.cc) and the Linux build's pugixml (xml_pugixml.cc)
// must give the same tree, or the same kind of error at the same byte, for
// any bytes at all: NUL bytes, text outside the elements, character
// references anywhere and bytes that are not UTF-8 included. Where pugixml
// itself departs from the contract of xml.h, the Linux build's reader
// mends its answer (the table at the top of xml_pugixml.cc), so that the
// two are compared as they ship.
//
//   build/fuzz/xml_fuzzer -dict=fuzz/mathml.dict fuzz/mathml_corpus
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tools/speak/mathml/xml.h"
#include "tools/speak/mathml/xml_reader.h"

namespace {

using dutch::speak::xml::Document;
using dutch::speak::xml::Error;
using dutch::speak::xml::Node;

// A low depth limit, so that the limit is met often.
constexpr int kMaxDepth = 8;

std::string Show(const std::vector<Node>& nodes) {
  std::string out;
  for (const Node& node : nodes) {
    out += node.IsElement() ? "<" + node.name : "\"" + node.text;
    out += "@" + std::to_string(node.offset);
    for (const auto& [name, value] : node.attributes) {
      out += " " + name + "=" + value;
    }
    out += "(" + Show(node.children) + ")";
  }
  return out;
}

// One reader's answer in a line, for the report of a difference.
std::string Answer(bool read, const Document& document, const Error& error) {
  if (read) return "tree " + Show(document.top);
  return "error " + std::to_string(static_cast<int>(error.kind)) + " at " +
         std::to_string(error.offset) + ": " + error.message;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  Document ours;
  Error our_error;
  bool read =
      dutch::speak::xml::ReadDocument(text, kMaxDepth, &ours, &our_error);
  Document theirs;
  Error their_error;
  bool pugixml_read =
      dutch::speak::xml::Parse(text, kMaxDepth, &theirs, &their_error);
  bool past_end = (!read && size > 0 && our_error.offset >= size) ||
                  (!pugixml_read && size > 0 && their_error.offset >= size);
  bool differ = read != pugixml_read ||
                (read && Show(ours.top) != Show(theirs.top)) ||
                (!read && (our_error.kind != their_error.kind ||
                           our_error.offset != their_error.offset));
  if (past_end || differ) {
    std::fprintf(stderr, "own reader: %s\npugixml:    %s\n",
                 Answer(read, ours, our_error).c_str(),
                 Answer(pugixml_read, theirs, their_error).c_str());
    abort();
  }
  return 0;
}
