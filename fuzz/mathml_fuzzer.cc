// The MathML fuzzer: any bytes, as one document and as a stream of <math>
// elements, go through the converter, which must refuse or convert them
// without a fault. Every formula it converts is written as MathML again,
// and that MathML must convert to the same records.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "host/formula.h"
#include "tools/speak/mathml/from_mathml.h"
#include "tools/speak/mathml/to_mathml.h"
#include "tools/speak/notation/picture.h"

namespace {

using dutch::host::Formula;
using namespace dutch::speak;

void Check(std::string_view document) {
  Formula formula;
  MathmlError error;
  Formula::Node root = FromMathml(document, formula, &error);
  if (root == nullptr) {
    if (error.message.empty() || error.line < 1 || error.column < 1) {
      std::fprintf(stderr, "mathml_fuzzer: a refusal without its place\n");
      std::abort();
    }
    return;
  }
  std::string mathml = ToMathml(formula, root);
  Formula again;
  Formula::Node back = FromMathml(mathml, again, &error);
  if (back == nullptr || Picture(back) != Picture(root)) {
    std::fprintf(stderr,
                 "mathml_fuzzer: written MathML reads differently\n"
                 "records: %s\nwritten: %s\nread: %s\n",
                 Picture(root).c_str(), mathml.c_str(),
                 back ? Picture(back).c_str() : error.message.c_str());
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  Check(input);
  for (const MathmlPiece& piece : SplitMathml(input)) Check(piece.text);
  return 0;
}
