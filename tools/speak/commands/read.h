// The reading commands of speak: `speak [read] FORMULA...` (the default)
// and `speak inventory`.
#ifndef TOOLS_SPEAK_COMMANDS_READ_H_
#define TOOLS_SPEAK_COMMANDS_READ_H_

#include <memory>
#include <string>
#include <vector>

#include "CLI/CLI.hpp"
#include "host/module.h"
#include "tools/speak/reading/glossary.h"

namespace dutch::speak {

struct ReadOptions {
  bool json = false;
  bool gloss = false;
  bool digit_groups = false;
  bool mathml = false;        // the formulas are MathML
  bool print_mathml = false;  // print each formula's MathML, not its reading
  std::string lang = "en";    // of the messages: "en" or "nl"
  bool strict = false;  // refuse malformed MathML rather than read it leniently
  std::string module;
  std::string wav;
  std::string bank;  // play the fragments from this sound bank
  std::string out;   // a folder of a file per formula (documents/out_folder.h)
  double gap_ms = 40;
  bool any_format = false;  // with bank: also takes outside the delivery format
  // Kept from before there were subcommands: `--inventory` and
  // `--check-sounds DIR` do what `speak inventory` and `speak bank check` do.
  bool inventory = false;
  std::string check_sounds;
  int triads = kDefaultTriads;
  std::vector<std::string> formulas;
};

// Adds the options and formulas of reading to `command`: both the program
// itself (`speak FORMULA`) and its `read` subcommand take them.
void AddReadOptions(CLI::App* command, ReadOptions* options);

// Reads every formula and prints the readings; returns the exit status.
int RunRead(const ReadOptions& options);

// Adds `speak inventory`; its run sets `*status`.
void AddInventoryCommand(CLI::App& app, int* status);

// Adds `--module PATH` to `command`.
void AddModuleOption(CLI::App* command, std::string* path);

// The options of what a reading reports, shared by the commands that read
// formulas: --gloss and --digit-groups.
void AddReadingFlags(CLI::App* command, bool* gloss, bool* digit_groups);

// Loads the module at `path` (empty: the one beside speak). On failure
// prints why and returns null.
std::unique_ptr<host::Module> LoadModule(const std::string& path);

}  // namespace dutch::speak

#endif  // TOOLS_SPEAK_COMMANDS_READ_H_
