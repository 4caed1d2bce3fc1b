// The formulas of a document: what `speak doc` reads. A document's kind is
// taken from its content (a zip's `mimetype` entry or [Content_Types].xml,
// else markup), and each kind's reader lists the document's formulas in
// document order.
//
// Adding a kind takes one row in kFormats (document.cc) and one function
// of the FormatReader type: given the container (or the markup), it appends
// every formula with its markup, the converter that reads that markup, and
// what identifies it. The converter has FromMathml's contract, so a format
// whose formulas are not MathML brings its own.
#ifndef TOOLS_SPEAK_DOCUMENTS_DOCUMENT_H_
#define TOOLS_SPEAK_DOCUMENTS_DOCUMENT_H_

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "host/formula.h"
#include "tools/speak/documents/zip.h"
#include "tools/speak/mathml/from_mathml.h"

namespace dutch::speak::documents {

// Builds the formula records of `markup`: FromMathml for MathML.
using Converter = host::Formula::Node (*)(std::string_view markup,
                                          host::Formula& formula,
                                          MathmlError* error,
                                          const MathmlOptions& options);

struct Formula {
  std::string markup;  // one formula, as its converter reads it
  Converter convert = FromMathml;
  std::string id;    // id or xml:id, else empty
  int number = 0;    // 1-based in the document, set by ReadDocument
  std::string part;  // the file inside the container; empty for markup
  int line = 0;      // of the formula's start in `part` (0: no line)
  int column = 0;
  int paragraph = 0;    // for formats placed by paragraph (0: none)
  std::string alttext;  // the producer's text for it, if kept
  std::string tex;      // its TeX annotation, if kept
};

// What a reader is given: the document's bytes and, for a zip, the
// archive opened from them.
struct Source {
  std::string_view name;  // the file, for messages
  std::string_view bytes;
  const ZipArchive* zip = nullptr;  // null for markup
};

// Appends the document's formulas to `*formulas` in document order. False
// with `*error` set when the document cannot be read.
using FormatReader = bool (*)(const Source& source,
                              std::vector<Formula>* formulas,
                              std::string* error);

// One kind of document, recognised by its content.
struct Format {
  std::string_view name;  // "EPUB", as messages and reports name it
  bool zip;               // a zip container, else markup
  // A zip kind's `mimetype` entry, or a type that its [Content_Types].xml
  // lists (Office documents have no `mimetype`); empty: not used.
  std::string_view mimetype;
  std::string_view content_type;
  FormatReader read;
};

// Bounds of one document: its file's size, and those of its container.
struct DocumentLimits {
  uint64_t max_file_bytes = uint64_t{256} << 20;
  ZipLimits zip;
};

struct Document {
  std::string format;  // the Format's name
  std::vector<Formula> formulas;
};

// Reads the document in `bytes` (from the file `name`): its kind, then its
// formulas, numbered. False with `*error` set ("not a document of a known
// kind: ...", a container's fault, a bound).
bool ReadDocument(std::string_view name, std::string bytes,
                  const DocumentLimits& limits, Document* document,
                  std::string* error);

// The file at `path` read whole, refused past `limits.max_file_bytes`
// before it is read, then ReadDocument.
bool ReadDocumentFile(const std::filesystem::path& file,
                      const DocumentLimits& limits, Document* document,
                      std::string* error);

// The <math> elements of the markup `text` (HTML, XHTML or XML) in order,
// each as a well-formed MathML document, placed in `part`.
std::vector<Formula> FindMath(std::string_view text, std::string_view part);

}  // namespace dutch::speak::documents

#endif  // TOOLS_SPEAK_DOCUMENTS_DOCUMENT_H_
