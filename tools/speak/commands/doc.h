// `speak doc FILE...`: every formula of HTML, XHTML, EPUB and OpenDocument
// text files, read in document order (README.md).
#ifndef TOOLS_SPEAK_COMMANDS_DOC_H_
#define TOOLS_SPEAK_COMMANDS_DOC_H_

#include "CLI/CLI.hpp"

namespace dutch::speak::documents {

// Adds `speak doc`; its run sets `*status`.
void AddDocCommand(CLI::App& app, int* status);

}  // namespace dutch::speak::documents

#endif  // TOOLS_SPEAK_COMMANDS_DOC_H_
