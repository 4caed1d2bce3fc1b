// The two XML readers of speak's MathML input side by side: the Windows
// build's own (xml_reader.cc) and the Linux build's pugixml (xml_pugixml.cc)
// must give the same tree, or the same kind of error at the same byte, for
// any valid UTF-8 text. Where the pugixml reader is known to differ from
// the contract of xml.h, the input is only checked for crashes: a NUL byte
// (pugixml places a NUL in an attribute value at the value), text outside
// the elements (pugixml drops it), an error placed past the end of the text,
// and "&#" anywhere (pugixml's reader checks references inside tags too).
//
//   build/fuzz/xml_fuzzer -dict=fuzz/mathml.dict fuzz/mathml_corpus
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "host/utf8.h"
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

bool HasTopText(const Document& document) {
  for (const Node& node : document.top) {
    if (!node.IsElement()) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  if (!dutch::host::IsValidUtf8(text)) return 0;  // outside the contract
  Document ours;
  Error our_error;
  bool read =
      dutch::speak::xml::ReadDocument(text, kMaxDepth, &ours, &our_error);
  if (!read && size > 0 && our_error.offset >= size) abort();
  Document theirs;
  Error their_error;
  bool pugixml_read =
      dutch::speak::xml::Parse(text, kMaxDepth, &theirs, &their_error);
  if (text.find('\0') != std::string_view::npos || HasTopText(ours) ||
      text.find("&#") != std::string_view::npos ||
      (!pugixml_read && their_error.offset >= size)) {
    return 0;
  }
  if (read != pugixml_read) abort();
  if (read && Show(ours.top) != Show(theirs.top)) abort();
  if (!read && (our_error.kind != their_error.kind ||
                our_error.offset != their_error.offset)) {
    abort();
  }
  return 0;
}
