// speak: reads formulas aloud as the host would. This file wires the
// commands together; each capability lives in a folder of its own
// (reading/, notation/, ...). Usage: README.md beside this file.
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "CLI/CLI.hpp"
#include "host/utf8.h"
#include "tools/speak/app.h"
#include "tools/speak/commands/bank.h"
#include "tools/speak/commands/doc.h"
#include "tools/speak/commands/read.h"
#include "tools/speak/commands/serve.h"
#include "tools/speak/reading/report.h"

#if defined(_WIN32)
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on
#include <fcntl.h>
#include <io.h>
#endif

namespace dutch::speak {
namespace {

CLI::App* app_for_values = nullptr;

// Whether `option` (as typed) is an option of some command that takes a
// value in the next argument.
bool TakesValue(const std::string& option) {
  if (option.rfind("--", 0) != 0 || option.find('=') != std::string::npos) {
    return false;
  }
  std::vector<CLI::App*> commands = {app_for_values};
  for (std::size_t i = 0; i < commands.size(); ++i) {
    const CLI::Option* found = commands[i]->get_option_no_throw(option);
    if (found != nullptr) return found->get_items_expected_min() > 0;
    for (CLI::App* sub : commands[i]->get_subcommands({})) {
      commands.push_back(sub);
    }
  }
  return false;
}

// Whether `name` is a command that reads no formulas.
bool OtherCommand(const std::string& name) {
  if (name == "read") return false;
  for (const CLI::App* command : app_for_values->get_subcommands({})) {
    if (command->check_name(name)) return true;
  }
  return false;
}

// CLI11's message for a parse error, as one line in speak's words.
std::string Message(const CLI::ParseError& error) {
  std::string what = error.what();
  if (dynamic_cast<const CLI::ExtrasError*>(&error) != nullptr) {
    std::string extra = what.substr(what.find(':') + 1);
    extra.erase(0, extra.find_first_not_of(' '));
    return "unknown option " + UnmarkFormula(extra) + " (see speak --help)";
  }
  if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) != nullptr) {
    return what.substr(0, what.find(':')) + " needs a value";
  }
  if (dynamic_cast<const CLI::ValidationError*>(&error) != nullptr ||
      dynamic_cast<const CLI::ConversionError*>(&error) != nullptr) {
    std::string name = what.substr(0, what.find(':'));
    if (name == "--triads") return "--triads takes a number from 1 to 1000";
  }
  return what;
}

int Run(std::vector<std::string> args) {
  CLI::App app(
      "Reads each formula (arguments, or one a line on standard input) as "
      "the host would: every speech text in reading order with its place, "
      "then the fragments as heard.",
      "speak");
  app.set_version_flag("--version", std::string("speak ") + Version());
  std::string docs = DocsFolder();
  app.footer(docs.empty()
                 ? "Usage and notation: README.md, NOTATION.md and "
                   "MATHML.md."
                 : "Usage and notation: " + docs + "/README.md, " + docs +
                       "/NOTATION.md and " + docs + "/MATHML.md");
  app.require_subcommand(0, 1);

  int status = kSuccess;
  ReadOptions read_here;
  AddReadOptions(&app, &read_here);
  ReadOptions read_options;
  CLI::App* read = app.add_subcommand(
      "read",
      "read formulas (the default: `speak FORMULA` is `speak read "
      "FORMULA`)");
  AddReadOptions(read, &read_options);
  read->callback([&] { status = RunRead(read_options); });
  AddInventoryCommand(app, &status);
  bank::AddBankCommand(app, &status);
  documents::AddDocCommand(app, &status);
  AddServeCommand(app, &status);
  app.callback([&] {
    if (app.get_subcommands().empty()) status = RunRead(read_here);
  });

  app_for_values = &app;
  args = MarkFormulas(std::move(args), TakesValue, OtherCommand);
  std::vector<std::string> reversed(args.rbegin(), args.rend());
  try {
    app.parse(reversed);
  } catch (const CLI::CallForHelp&) {
    Print(app.help());
    return FinishOutput(kSuccess);
  } catch (const CLI::CallForAllHelp&) {
    Print(app.help("", CLI::AppFormatMode::All));
    return FinishOutput(kSuccess);
  } catch (const CLI::CallForVersion& version) {
    Print(std::string(version.what()) + "\n");
    return FinishOutput(kSuccess);
  } catch (const CLI::ParseError& error) {
    // A subcommand's --help names that subcommand.
    if (error.get_exit_code() == 0) {
      Print(error.what());
      return FinishOutput(kSuccess);
    }
    return Complain(kUsageError, Message(error));
  }
  return status;
}

}  // namespace
}  // namespace dutch::speak

int main(int argc, char** argv) {
  std::vector<std::string> args;
#if defined(_WIN32)
  // The arguments as UTF-16 from the system, then UTF-8 like everywhere.
  (void)argv;
  int count = 0;
  auto** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  for (int i = 1; wide != nullptr && i < count; ++i) {
    args.push_back(
        dutch::host::ToUtf8(reinterpret_cast<const char16_t*>(wide[i])));
  }
  if (wide != nullptr) LocalFree(wide);
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  SetConsoleOutputCP(CP_UTF8);
#else
  args.assign(argv + 1, argv + argc);
  // A reader that goes away (speak ... | head) makes a write fail, which
  // FinishOutput reports with status 1, rather than end speak by a signal.
  std::signal(SIGPIPE, SIG_IGN);
#endif
  (void)argc;
  return dutch::speak::Run(std::move(args));
}
