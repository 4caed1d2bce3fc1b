#include "tools/speak/reading/command.h"

#include <filesystem>
#include <utility>

#include "host/utf8.h"
#include "tools/speak/app.h"
#include "tools/speak/bank/command.h"
#include "tools/speak/bank/espeak.h"
#include "tools/speak/mathml/to_mathml.h"
#include "tools/speak/notation/notation.h"
#include "tools/speak/reading/reading.h"
#include "tools/speak/reading/report.h"

#if DUTCH_SPEAK_MATHML_INPUT
#include "tools/speak/mathml/from_mathml.h"
#endif

namespace dutch::speak {
namespace {

struct Input {
  std::string text;
  std::string where;  // "formula 2" or "line 3", for messages
  int line = 1;       // where a MathML formula starts in its input
  int column = 1;
};

// Formulas of standard input: one a line, blank lines skipped.
std::vector<Input> InputLines(const std::string& all) {
  std::vector<Input> inputs;
  std::size_t start = 0;
  for (int line = 1; start < all.size(); ++line) {
    std::size_t end = all.find('\n', start);
    if (end == std::string::npos) end = all.size();
    std::string text = all.substr(start, end - start);
    start = end + 1;
    if (!text.empty() && text.back() == '\r') text.pop_back();
    if (text.find_first_not_of(" \t") == std::string::npos) continue;
    inputs.push_back({text, "line " + std::to_string(line)});
  }
  return inputs;
}

// The message for a formula that does not parse, with a caret under the
// column.
std::string ParseMessage(const Input& input, const ParseError& error) {
  std::string caret;
  std::u16string wide = host::FromUtf8(input.text);
  int column = 1;
  for (std::size_t i = 0; i < wide.size() && column < error.column; ++i) {
    if (wide[i] >= 0xDC00 && wide[i] < 0xE000) continue;  // second half
    caret += wide[i] == u'\t' ? '\t' : ' ';
    ++column;
  }
  return "speak: " + input.where + ", column " + std::to_string(error.column) +
         ": " + error.message + "\n  " + input.text + "\n  " + caret + "^\n";
}

#if DUTCH_SPEAK_MATHML_INPUT
// The <math> elements of each input, each a formula of its own.
std::vector<Input> MathmlInputs(const std::vector<Input>& inputs) {
  std::vector<Input> out;
  for (const Input& input : inputs) {
    for (MathmlPiece& piece : SplitMathml(input.text)) {
      out.push_back(
          {std::move(piece.text), input.where, piece.line, piece.column});
    }
  }
  return out;
}
#endif

int ListInventory(int triads, bool json, bool gloss) {
  std::vector<std::u16string> names = Inventory(triads);
  if (json) {
    Print(JsonLine(JsonInventory(names, gloss)));
  } else {
    std::string out;
    for (const std::u16string& name : names) {
      out += host::ToUtf8(name);
      if (gloss) out += "\t" + host::ToUtf8(Gloss(name));
      out += "\n";
    }
    Print(out);
  }
  return FinishOutput(kSuccess);
}

CLI::Option* AddTriadsOption(CLI::App* command, int* triads) {
  return command
      ->add_option("--triads", *triads,
                   "scale words for numbers of up to N triads (default 7)")
      ->type_name("N")
      ->check(CLI::Range(1, 1000).description(""));
}

}  // namespace

void AddModuleOption(CLI::App* command, std::string* path) {
  command
      ->add_option("--module", *path,
                   "the module to load (default: the one beside speak)")
      ->type_name("PATH");
}

std::unique_ptr<host::Module> LoadModule(const std::string& path) {
  std::string error;
  std::unique_ptr<host::Module> module = host::Module::Load(
      path.empty() ? host::Module::DefaultPath() : path, &error);
  if (module == nullptr) Complain(kUsageError, error);
  return module;
}

void AddReadOptions(CLI::App* command, ReadOptions* options) {
  command->add_flag("--json", options->json, "one JSON object per formula");
  command->add_flag("--gloss", options->gloss,
                    "the Dutch word(s) beside each fragment");
  command->add_flag("--digit-groups", options->digit_groups,
                    "read every digit run as digit groups (style 2)");
  command->add_flag("--mathml", options->mathml,
                    "the formulas are MathML: each a <math> element (on "
                    "standard input one after another, across lines)");
  command->add_flag("--print-mathml", options->print_mathml,
                    "print each formula as MathML instead of reading it");
  AddModuleOption(command, &options->module);
  command
      ->add_option("--wav", options->wav,
                   "also speak the glosses with espeak-ng into FILE; with "
                   "--bank, the fragments' sounds from the bank")
      ->type_name("FILE");
  CLI::Option* bank =
      command
          ->add_option("--bank", options->bank,
                       "play the fragments heard from the sound bank in DIR: "
                       "with --wav into FILE, else print each one's start and "
                       "duration")
          ->type_name("DIR");
  command
      ->add_option("--gap", options->gap_ms,
                   "with --bank: silence between fragments (default 40)")
      ->type_name("MS")
      ->check(CLI::Range(0.0, 10000.0).description(""))
      ->needs(bank);
  command->add_flag("--inventory", options->inventory,
                    "the same as `speak inventory`");
  AddTriadsOption(command, &options->triads);
  command
      ->add_option("--check-sounds", options->check_sounds,
                   "the same as `speak bank check DIR`")
      ->type_name("DIR");
  command->add_option("formula", options->formulas,
                      "formulas (default: one a line on standard input)");
}

int RunRead(const ReadOptions& options) {
#if defined(_WIN32)
  if (!options.wav.empty()) {
    return Complain(kUsageError, "--wav is not available in the Windows build");
  }
#endif
  if (options.inventory) {
    return ListInventory(options.triads, options.json, options.gloss);
  }
  if (!options.check_sounds.empty()) {
    return bank::CheckSounds(options.check_sounds, options.triads);
  }
  if (!options.bank.empty()) {
    if (int refused = bank::RefuseBank(options.bank); refused != kSuccess) {
      return refused;
    }
  }

  std::vector<Input> inputs;
  for (std::size_t i = 0; i < options.formulas.size(); ++i) {
    inputs.push_back({UnmarkFormula(options.formulas[i]),
                      "formula " + std::to_string(i + 1)});
  }
  if (inputs.empty() && !StandardInputIsTerminal()) {
    if (options.mathml) {
      inputs.push_back({ReadStandardInput(), ""});
    } else {
      inputs = InputLines(ReadStandardInput());
    }
  }
#if DUTCH_SPEAK_MATHML_INPUT
  if (options.mathml) inputs = MathmlInputs(inputs);
#endif
  if (inputs.empty()) {
    return Complain(kUsageError,
                    options.mathml
                        ? "no formula given (as arguments, or <math> "
                          "elements on standard input; see speak --help)"
                        : "no formula given (as arguments, or one a line on "
                          "standard input; see speak --help)");
  }

  // Every formula is parsed before anything is spoken; one that does not
  // parse is reported and the others still go through.
  struct Parsed {
    std::unique_ptr<host::Formula> formula = std::make_unique<host::Formula>();
    host::Formula::Node root = nullptr;
    ParseError error;
    int line = 0;  // of a MathML error
  };
  std::vector<Parsed> parsed(inputs.size());
  ParseOptions parse_options;
  parse_options.style = options.digit_groups ? 2 : 0;
  bool bad_input = false;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
#if DUTCH_SPEAK_MATHML_INPUT
    if (options.mathml) {
      MathmlOptions mathml_options;
      mathml_options.style = parse_options.style;
      MathmlError error;
      parsed[i].root = FromMathml(inputs[i].text, *parsed[i].formula, &error,
                                  mathml_options);
      if (parsed[i].root == nullptr) {
        // Line and column in the whole input, not in the formula alone.
        parsed[i].line = inputs[i].line + error.line - 1;
        parsed[i].error.column = error.line == 1
                                     ? inputs[i].column + error.column - 1
                                     : error.column;
        parsed[i].error.message = error.message;
        std::string where =
            inputs[i].where.empty() ? "" : inputs[i].where + ", ";
        Complain(kUsageError, where + "line " + std::to_string(parsed[i].line) +
                                  ", column " +
                                  std::to_string(parsed[i].error.column) +
                                  ": " + error.message);
        bad_input = true;
      }
      inputs[i].text = OneLine(inputs[i].text);
      continue;
    }
#endif
    parsed[i].root = Parse(inputs[i].text, *parsed[i].formula, &parsed[i].error,
                           parse_options);
    if (parsed[i].root == nullptr) {
      std::fputs(ParseMessage(inputs[i], parsed[i].error).c_str(), stderr);
      bad_input = true;
    }
  }
  // With --json a formula that does not parse has its error object in its
  // place, so that a program reading line by line keeps count.
  auto print_error = [&](std::size_t i) {
    if (!options.json) return;
    Json error = JsonError(inputs[i].text, parsed[i].error.message,
                           parsed[i].error.column);
    if (options.mathml) error["error"]["line"] = parsed[i].line;
    Print(JsonLine(error));
  };
  if (options.print_mathml) {
    for (std::size_t i = 0; i < inputs.size(); ++i) {
      if (parsed[i].root == nullptr) {
        print_error(i);
        continue;
      }
      std::string mathml = ToMathml(*parsed[i].formula, parsed[i].root);
      if (options.json) {
        Print(JsonLine({{"version", Version()},
                        {"formula", inputs[i].text},
                        {"mathml", mathml}}));
      } else {
        Print(mathml + "\n");
      }
    }
    return FinishOutput(bad_input ? kUsageError : kSuccess);
  }

  std::unique_ptr<host::Module> module;
  bool any_good = false;
  for (const Parsed& p : parsed) any_good = any_good || p.root != nullptr;
  if (any_good) {
    module = LoadModule(options.module);
    if (module == nullptr) return kUsageError;
  }

  bool module_fault = false;
  std::string spoken;                 // the glosses heard, for --wav
  std::vector<std::u16string> heard;  // every formula's fragments, for --bank
  int printed = 0;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    if (parsed[i].root == nullptr) {
      print_error(i);
      continue;
    }
    Reading reading = ReadFormula(*module, *parsed[i].formula, parsed[i].root,
                                  inputs[i].text);
    for (const std::string& fault : reading.faults) {
      Complain(kModuleFault,
               inputs[i].where + ": module wrote a text badly: " + fault);
      module_fault = true;
    }
    if (options.json) {
      Print(JsonLine(JsonReport(reading, options.gloss)));
    } else {
      Print((printed > 0 ? "\n" : "") + TextReport(reading, options.gloss));
    }
    ++printed;
    heard.insert(heard.end(), reading.heard.begin(), reading.heard.end());
    if (!spoken.empty()) spoken += ". ";
    for (std::size_t k = 0; k < reading.heard.size(); ++k) {
      spoken += (k > 0 ? " " : "") + host::ToUtf8(Gloss(reading.heard[k]));
    }
  }
  int status = module_fault ? kModuleFault : bad_input ? kUsageError : kSuccess;
  status = FinishOutput(status);
  if (status != kSuccess) return status;
  if (!options.bank.empty()) {
    return bank::PlayFromBank(options.bank, heard, options.gap_ms, options.wav,
                              options.json);
  }
  if (!options.wav.empty()) return bank::WriteWav(options.wav, spoken);
  return kSuccess;
}

void AddInventoryCommand(CLI::App& app, int* status) {
  struct Options {
    bool json = false;
    bool gloss = false;
    int triads = kDefaultTriads;
  };
  auto options = std::make_shared<Options>();
  CLI::App* command = app.add_subcommand(
      "inventory", "list every fragment name the module can speak");
  command->add_flag("--json", options->json,
                    "one JSON object: {\"version\", \"names\"}");
  command->add_flag("--gloss", options->gloss, "a tab and the Dutch gloss");
  AddTriadsOption(command, &options->triads);
  command->callback([options, status] {
    *status = ListInventory(options->triads, options->json, options->gloss);
  });
}

}  // namespace dutch::speak
