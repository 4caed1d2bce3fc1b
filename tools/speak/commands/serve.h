// `speak serve`: the preview page, served on this machine.
#ifndef TOOLS_SPEAK_COMMANDS_SERVE_H_
#define TOOLS_SPEAK_COMMANDS_SERVE_H_

#include "CLI/CLI.hpp"

namespace dutch::speak {

// Adds `speak serve`; its run sets `*status`.
void AddServeCommand(CLI::App& app, int* status);

}  // namespace dutch::speak

#endif  // TOOLS_SPEAK_COMMANDS_SERVE_H_
