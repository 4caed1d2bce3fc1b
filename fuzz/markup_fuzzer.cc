// The markup tokenizer of `speak doc`: any bytes are some sequence of
// tokens, and every <math> element found is handed on as well-formed XML.
// For ASCII input (where no byte can be a character XML refuses) each one
// must parse with the XML reader of the Windows build.
//
//   build/fuzz/markup_fuzzer -dict=fuzz/mathml.dict fuzz/markup_corpus
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "tools/speak/documents/document.h"
#include "tools/speak/mathml/xml.h"
#include "tools/speak/mathml/xml_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  bool ascii = true;
  for (char c : text) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  for (const auto& formula : dutch::speak::documents::FindMath(text, "")) {
    if (formula.markup.empty() || formula.markup.front() != '<' ||
        formula.markup.back() != '>') {
      std::abort();
    }
    if (!ascii) continue;
    dutch::speak::xml::Document document;
    dutch::speak::xml::Error error;
    if (!dutch::speak::xml::ReadDocument(formula.markup, 1 << 20, &document,
                                         &error) &&
        error.kind == dutch::speak::xml::Error::Kind::kSyntax) {
      std::abort();
    }
  }
  return 0;
}
