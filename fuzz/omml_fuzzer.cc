// The Office Math reader of `speak doc`: any bytes, as a Word part and as
// one formula on its own, are read or refused with a message and a place,
// without a fault; every formula a part yields stands as a document of its
// own.
//
//   build/fuzz/omml_fuzzer -dict=fuzz/omml.dict fuzz/omml_corpus
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "host/formula.h"
#include "tools/speak/officemath/omml.h"
#include "tools/speak/officemath/word.h"

namespace {

using namespace dutch::speak;

void Check(std::string_view omml) {
  dutch::host::Formula formula;
  MathmlError error;
  if (officemath::FromOmml(omml, formula, &error) == nullptr &&
      (error.message.empty() || error.line < 1 || error.column < 1)) {
    std::fprintf(stderr, "omml_fuzzer: a refusal without its place\n");
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  Check(input);
  std::vector<officemath::WordFormula> formulas;
  officemath::WordPartError error;
  if (!officemath::ReadWordPart(input, &formulas, &error)) {
    if (error.message.empty()) std::abort();
    return 0;
  }
  for (const officemath::WordFormula& formula : formulas) {
    if (!formula.omml.starts_with("<") || !formula.omml.ends_with(">")) {
      std::fprintf(stderr, "omml_fuzzer: a formula that is no element\n");
      std::abort();
    }
    Check(formula.omml);
  }
  return 0;
}
