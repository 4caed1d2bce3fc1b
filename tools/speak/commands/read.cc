#include "tools/speak/commands/read.h"

#include <algorithm>
#include <filesystem>
#include <utility>

#include "host/utf8.h"
#include "tools/common/write_whole.h"
#include "tools/speak/app.h"
#include "tools/speak/bank/espeak.h"
#include "tools/speak/commands/bank.h"
#include "tools/speak/documents/markup.h"
#include "tools/speak/documents/out_folder.h"
#include "tools/speak/mathml/from_mathml.h"
#include "tools/speak/mathml/stream.h"
#include "tools/speak/mathml/to_mathml.h"
#include "tools/speak/messages/messages.h"
#include "tools/speak/notation/notation.h"
#include "tools/speak/reading/input.h"
#include "tools/speak/reading/reading.h"
#include "tools/speak/reading/report.h"

namespace dutch::speak {
namespace {

// The longest formula of the notation that speak reads, in bytes: as long
// as the body of a request to speak serve. Reading takes at most some 400
// bytes a character, whatever the output, so this bounds a formula's
// memory.
constexpr std::size_t kMaxNotationBytes = 64 * 1024;

struct Input {
  std::string text;
  std::string where;  // "formula 2" or "line 3", for messages
  int line = 1;       // where a MathML formula starts in its input
  int column = 1;
};

// The message for a formula that does not parse, with a caret under the
// column.
// `where` ("formula 2", "line 3") in `language`.
std::string WhereIn(const std::string& where, Language language) {
  constexpr std::pair<std::string_view, const char*> kWords[] = {
      {"formula ", "cli.formula"}, {"line ", "cli.line"}};
  for (const auto& [word, key] : kWords) {
    if (where.rfind(word, 0) == 0) {
      return Render({key, {where.substr(word.size())}}, language);
    }
  }
  return where;
}

std::string ParseMessage(const Input& input, const ParseError& error,
                         Language language) {
  std::string caret;
  std::u16string wide = host::FromUtf8(input.text);
  int column = 1;
  for (std::size_t i = 0; i < wide.size() && column < error.column; ++i) {
    if (wide[i] >= 0xDC00 && wide[i] < 0xE000) continue;  // second half
    caret += wide[i] == u'\t' ? '\t' : ' ';
    ++column;
  }
  Message where{"cli.parse_error",
                {WhereIn(input.where, language), std::to_string(error.column),
                 Render(error.text, language)}};
  return "speak: " + Render(where, language) + "\n  " + input.text + "\n  " +
         caret + "^\n";
}

// Refuses a notation line over kMaxNotationBytes unread: `*text` is cut to
// the bound (a character cut in two at it is past it) and `*read` names the
// first character past the bound.
void RefuseOverlong(std::string* text, InputReading* read) {
  text->resize(kMaxNotationBytes);
  std::size_t lead = text->size();
  while (lead > 0 && ((*text)[lead - 1] & 0xC0) == 0x80) --lead;
  if (lead > 0 && ((*text)[lead - 1] & 0x80) != 0) {
    const unsigned char first = (*text)[lead - 1];
    const std::size_t length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : 2;
    if (text->size() - (lead - 1) < length) text->resize(lead - 1);
  }
  read->text = *text;
  read->line = 1;
  read->column = 1 + static_cast<int>(std::count_if(
                         text->begin(), text->end(),
                         [](char c) { return (c & 0xC0) != 0x80; }));
  read->message = "the formula is over " +
                  std::to_string(kMaxNotationBytes / 1024) +
                  " KiB; a formula is at most " +
                  std::to_string(kMaxNotationBytes) + " bytes";
}

// The formulas of a run, one at a time: the arguments, else the lines of
// standard input as they arrive (blank lines skipped), or with --mathml
// the <math> elements of the arguments or of standard input.
class Formulas {
 public:
  explicit Formulas(const ReadOptions& options)
      : options_(options),
        from_input_(options.formulas.empty() && !IsTerminal(stdin)) {
    if (!options.mathml) return;
    if (from_input_) {
      stream_ = std::make_unique<MathmlStream>(stdin);
    } else {
      for (std::size_t i = 0; i < options.formulas.size(); ++i) {
        AddPieces(UnmarkFormula(options.formulas[i]),
                  "formula " + std::to_string(i + 1));
      }
    }
  }

  // The next formula; false after the last.
  bool Next(Input* input) {
    if (stream_ != nullptr) {
      // Standard input: each formula as it arrives, within its limit.
      MathmlPiece piece;
      if (!stream_->Next(&piece)) return false;
      *input = {std::move(piece.text), "", piece.line, piece.column};
      return true;
    }
    if (options_.mathml) {
      if (next_ >= pieces_.size()) return false;
      *input = std::move(pieces_[next_++]);
      return true;
    }
    if (!from_input_) {
      if (next_ >= options_.formulas.size()) return false;
      *input = {UnmarkFormula(options_.formulas[next_]),
                "formula " + std::to_string(next_ + 1)};
      ++next_;
      return true;
    }
    std::string text;
    while (lines_.Next(&text)) {
      ++line_;
      if (!text.empty() && text.back() == '\r') text.pop_back();
      if (text.find_first_not_of(" \t") == std::string::npos) continue;
      *input = {std::move(text), "line " + std::to_string(line_)};
      return true;
    }
    return false;
  }

 private:
  void AddPieces(const std::string& text, const std::string& where) {
    for (MathmlPiece& piece : SplitMathml(text)) {
      pieces_.push_back(
          {std::move(piece.text), where, piece.line, piece.column});
    }
  }

  const ReadOptions& options_;
  const bool from_input_;
  std::size_t next_ = 0;
  std::vector<Input> pieces_;             // MathML arguments: split up front
  std::unique_ptr<MathmlStream> stream_;  // MathML on standard input
  InputLines lines_{kMaxNotationBytes};
  int line_ = 0;
};

// The id of a MathML formula's <math> element, or empty.
std::string MathId(const std::string& text) {
  documents::MarkupScanner scanner(text);
  for (documents::Token token = scanner.Next();
       token.kind != documents::Token::Kind::kEnd; token = scanner.Next()) {
    if (token.kind != documents::Token::Kind::kStartTag) continue;
    for (const char* name : {"id", "xml:id"}) {
      if (const std::string* id = token.Attribute(name)) return *id;
    }
    return "";
  }
  return "";
}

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
      ->check(NumberIn(1, 1000, true));
}

}  // namespace

void AddModuleOption(CLI::App* command, std::string* path) {
  command
      ->add_option("--module", *path,
                   "the module to load (default: the one beside speak)")
      ->type_name("PATH")
      ->check(NotEmpty());
}

void AddReadingFlags(CLI::App* command, bool* gloss, bool* digit_groups) {
  command->add_flag("--gloss", *gloss,
                    "the Dutch word(s) beside each fragment");
  command->add_flag("--digit-groups", *digit_groups,
                    "read every digit run as digit groups (style 2)");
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
  AddReadingFlags(command, &options->gloss, &options->digit_groups);
  command
      ->add_option("--lang", options->lang,
                   "the language of error messages and warnings: en "
                   "(default) or nl")
      ->check(CLI::IsMember({"en", "nl"}));
  command->add_flag("--mathml", options->mathml,
                    "the formulas are MathML: each a <math> element (on "
                    "standard input one after another, across lines)");
  command->add_flag("--print-mathml", options->print_mathml,
                    "print each formula as MathML instead of reading it");
  command->add_flag("--strict", options->strict,
                    "with --mathml: refuse malformed MathML that is otherwise "
                    "read by its evident meaning with a warning");
  AddModuleOption(command, &options->module);
  command
      ->add_option("--wav", options->wav,
#if defined(_WIN32)
                   "with --bank: write the fragments' sounds from the bank "
                   "into FILE"
#else
                   "also speak the glosses with espeak-ng into FILE; with "
                   "--bank, the fragments' sounds from the bank"
#endif
                   )
      ->type_name("FILE")
      ->check(NotEmpty());
  CLI::Option* bank =
      command
          ->add_option("--bank", options->bank,
                       "play the fragments heard from the sound bank in DIR: "
                       "with --wav into FILE, else print each one's start and "
                       "duration")
          ->type_name("DIR")
          ->check(NotEmpty());
  command
      ->add_option("--gap", options->gap_ms,
                   "with --bank: silence between fragments (default 40)")
      ->type_name("MS")
      ->check(NumberIn(0, 10000))
      ->needs(bank);
  command
      ->add_flag("--any-format", options->any_format,
                 "with --bank: also play 8-bit, 24-bit and float takes that "
                 "bank check rejects, with a warning for each")
      ->needs(bank);
  command
      ->add_option("--out", options->out,
                   "write a JSON file per formula into DIR (with --bank a WAV "
                   "too), and index.json and index.csv")
      ->type_name("DIR")
      ->check(NotEmpty());
  command->add_flag("--inventory", options->inventory,
                    "the same as `speak inventory`");
  AddTriadsOption(command, &options->triads);
  command
      ->add_option("--check-sounds", options->check_sounds,
                   "the same as `speak bank check DIR`")
      ->type_name("DIR")
      ->check(NotEmpty());
  command->add_option("formula", options->formulas,
                      "formulas (default: one a line on standard input)");
}

int RunRead(const ReadOptions& options) {
#if defined(_WIN32)
  if (!options.wav.empty() && options.bank.empty()) {
    return Complain(kUsageError,
                    "--wav needs --bank in the Windows build (speaking the "
                    "glosses needs espeak-ng, in the Linux build only)");
  }
#endif
  if (!options.wav.empty() &&
      tools::IsStandardOutput(PathFromArgument(options.wav))) {
    // The sound goes to standard output, so the report may not.
    if (IsTerminal(stdout)) {
      return Complain(kUsageError,
                      "--wav: standard output is a terminal; send it to a "
                      "file or a player (speak ... --wav - | aplay)");
    }
    ReportsToStandardError();
  }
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

  // Each formula is parsed, read and printed before the next is taken, and
  // then forgotten: a batch costs the memory of one formula. One that does
  // not parse is reported and the others still go through.
  if (!options.out.empty() && (!options.wav.empty() || options.print_mathml)) {
    return Complain(kUsageError,
                    "--out writes a file per formula: not with --wav or "
                    "--print-mathml");
  }
  documents::OutFolder out;
  if (!options.out.empty()) {
    std::string error;
    if (!out.Open({options.out, options.bank, false, options.gap_ms}, &error)) {
      return Complain(kFailure, error);
    }
  }
  bool out_failed = false;
  Formulas formulas(options);
  ParseOptions parse_options;
  parse_options.style = options.digit_groups ? 2 : 0;
  const Language language =
      LanguageOf(options.lang).value_or(Language::kEnglish);
  std::unique_ptr<host::Module> module;  // loaded for the first good one
  bool bad_input = false;
  bool module_fault = false;
  bool refused = false;
  std::string spoken;                 // the glosses heard, for --wav
  std::vector<std::u16string> heard;  // every formula's fragments, for --bank
  int count = 0;
  int printed = 0;
  for (Input input; !OutputFailed() && formulas.Next(&input);) {
    ++count;
    const std::string id = options.mathml ? MathId(input.text) : "";
    const documents::OutEntry entry{id, count,
                                    input.where.empty()
                                        ? "line " + std::to_string(input.line)
                                        : input.where};
    InputReading read;
    if (!options.mathml && input.text.size() > kMaxNotationBytes) {
      RefuseOverlong(&input.text, &read);
    } else {
      FormulaInput formula_input{input.text,
                                 options.mathml ? FromMathml : nullptr,
                                 parse_options.style};
      formula_input.strict = options.strict;
      ParseInput(formula_input, &read);
    }
    const host::Formula::Node root = read.root;
    const std::vector<MathmlWarning>& warnings = read.warnings;
    ParseError error{read.column, MessageOf(read, language), read.refusal};
    int line = 0;  // of a MathML error
    // Line and column of a place in the formula, in the whole input.
    auto place = [&](int at_line, int at_column) {
      return std::to_string(input.line + at_line - 1) + ", column " +
             std::to_string(at_line == 1 ? input.column + at_column - 1
                                         : at_column);
    };
    for (const MathmlWarning& warning : warnings) {
      std::string where = input.where.empty() ? "" : input.where + ", ";
      std::fprintf(stderr, "speak: warning: %sline %s: %s\n", where.c_str(),
                   place(warning.line, warning.column).c_str(),
                   Render({warning.key, {warning.element}}, language).c_str());
    }
    if (root == nullptr && options.mathml) {
      // Line and column in the whole input, not in the formula alone.
      line = input.line + read.line - 1;
      if (read.line == 1) error.column = input.column + read.column - 1;
    }
    // With --out the index's row and its one line on standard error say it
    // (OutFolder::Add); else the message, with a caret under a formula.
    if (root == nullptr && options.out.empty() && options.mathml) {
      std::string place =
          (input.where.empty() ? "" : WhereIn(input.where, language) + ", ") +
          Render({"cli.line", {std::to_string(line)}}, language);
      Complain(kUsageError,
               Render({"cli.parse_error",
                       {place, std::to_string(error.column), error.message}},
                      language));
    } else if (root == nullptr && options.out.empty() &&
               read.refusal.key.empty()) {
      Complain(kUsageError, input.where + ": " + error.message);
    } else if (root == nullptr && options.out.empty()) {
      std::fputs(ParseMessage(input, error, language).c_str(), stderr);
    }
    input.text = read.text;
    if (root == nullptr && !options.out.empty()) {
      Json json =
          JsonError(input.text, error.message, error.column, read.refusal.key);
      if (options.mathml) json["error"]["line"] = line;
      out_failed |= !out.Add(
          entry, JsonLine(json), nullptr,
          (options.mathml ? "line " + std::to_string(line) + ", " : "") +
              "column " + std::to_string(error.column) + ": " + error.message);
      continue;
    }
    if (root == nullptr) {
      bad_input = true;
      // With --json (with --print-mathml too) a formula that does not
      // parse has its error object in its place, so that a program reading
      // line by line keeps count.
      if (options.json) {
        Json json = JsonError(input.text, error.message, error.column,
                              read.refusal.key);
        if (options.mathml) json["error"]["line"] = line;
        Print(JsonLine(json));
      }
      continue;
    }
    if (options.print_mathml) {
      std::string mathml = ToMathml(read.formula, root);
      if (options.json) {
        Print(JsonLine({{"version", Version()},
                        {"formula", input.text},
                        {"mathml", mathml}}));
      } else {
        Print(mathml + "\n");
      }
      continue;
    }

    if (module == nullptr) {
      module = LoadModule(options.module);
      if (module == nullptr) return kUsageError;
    }
    ReadParsed(*module, &read);
    const Reading& reading = read.reading;
    for (const std::string& fault : reading.faults) {
      Complain(kModuleFault,
               input.where + ": module wrote a text badly: " + fault);
      module_fault = true;
    }
    const std::string too_long = RefusedMessage(reading);
    if (!too_long.empty()) {
      Complain(kUsageError, input.where + ": " + too_long);
      refused = true;
    }
    if (!options.out.empty()) {
      Json more = Json::object();
      if (!too_long.empty()) more["error"] = {{"message", too_long}};
      if (!id.empty()) more["id"] = id;
      more["number"] = count;
      // The line is held once, never as a tree of JSON values.
      std::string line;
      WriteJsonReport(reading, options.gloss, more,
                      [&line](std::string_view piece) { line += piece; });
      out_failed |= !out.Add(entry, line, &reading, too_long);
      continue;
    }
    // Written as it is made: a long formula's report is never held whole.
    if (options.json) {
      Json more = Json::object();
      for (const MathmlWarning& warning : warnings) {
        more["warnings"].push_back({{"key", warning.key},
                                    {"message", warning.message},
                                    {"line", input.line + warning.line - 1},
                                    {"column", warning.column}});
      }
      if (!too_long.empty()) more["error"] = {{"message", too_long}};
      WriteJsonReport(reading, options.gloss, more, Print);
    } else {
      if (printed > 0) Print("\n");
      WriteTextReport(reading, options.gloss, Print);
    }
    ++printed;
    if (!options.bank.empty()) {
      for (std::u16string& name : Heard(reading)) {
        heard.push_back(std::move(name));
      }
    }
    if (!options.wav.empty()) {
      if (!spoken.empty()) spoken += ". ";
      spoken += bank::SpokenWords(Heard(reading));
    }
  }
  if (count == 0 && !OutputFailed()) {
    return Complain(kUsageError,
                    options.mathml
                        ? "no formula given (as arguments, or <math> "
                          "elements on standard input; see speak --help)"
                        : "no formula given (as arguments, or one a line on "
                          "standard input; see speak --help)");
  }
  if (!options.out.empty()) {
    std::string error;
    if (!out.Finish(&error)) return Complain(kFailure, error);
    return module_fault ? kModuleFault : out_failed ? kFailure : kSuccess;
  }
  int status = module_fault           ? kModuleFault
               : bad_input || refused ? kUsageError
                                      : kSuccess;
  status = FinishOutput(status);
  if (status != kSuccess || options.print_mathml) return status;
  if (!options.bank.empty()) {
    return bank::PlayFromBank(options.bank, heard, options.gap_ms,
                              options.any_format, options.wav, options.json);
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
