// The XML reader of the Windows build, on its own (xml_reader.cc). The
// Windows build's xml::Parse is this reader; the Linux build has it too, so
// that its tests hold it and pugixml to the same documents.
#ifndef TOOLS_SPEAK_MATHML_XML_READER_H_
#define TOOLS_SPEAK_MATHML_XML_READER_H_

#include <string_view>

#include "tools/speak/mathml/xml.h"

namespace dutch::speak::xml {

// xml::Parse as the Windows build reads: the same contract (xml.h).
bool ReadDocument(std::string_view text, int max_depth, Document* document,
                  Error* error);

}  // namespace dutch::speak::xml

#endif  // TOOLS_SPEAK_MATHML_XML_READER_H_
