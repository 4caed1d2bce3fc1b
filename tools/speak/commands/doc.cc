#include "tools/speak/commands/doc.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "host/utf8.h"
#include "tools/speak/app.h"
#include "tools/speak/commands/bank.h"
#include "tools/speak/commands/read.h"
#include "tools/speak/documents/document.h"
#include "tools/speak/documents/out_folder.h"
#include "tools/speak/mathml/from_mathml.h"
#include "tools/speak/reading/input.h"
#include "tools/speak/reading/report.h"

namespace dutch::speak::documents {
namespace {

struct DocOptions {
  std::vector<std::string> files;
  bool json = false;
  bool gloss = false;
  bool digit_groups = false;
  std::string module;
  std::string out;
  std::string bank;
  bool sound = false;
  double gap_ms = 40;
};

// "OEBPS/ch1.xhtml, line 3, column 5" in the file `file`.
std::string PlaceText(const std::string& file, const Formula& formula) {
  std::string place = file;
  if (!formula.part.empty()) place += ": " + formula.part;
  if (formula.line > 0) {
    place += ", line " + std::to_string(formula.line) + ", column " +
             std::to_string(formula.column);
  }
  if (formula.paragraph > 0) {
    place += ", paragraph " + std::to_string(formula.paragraph);
  }
  return place;
}

// "f01" or "formula 3": how messages and reports name a formula.
std::string FormulaName(const Formula& formula) {
  return formula.id.empty() ? "formula " + std::to_string(formula.number)
                            : formula.id;
}

// The members that identify a formula, added to its JSON object.
void AddMembers(const std::string& file, const Formula& formula, Json* json) {
  Json place = {{"file", file}};
  if (!formula.part.empty()) place["part"] = formula.part;
  if (formula.line > 0) {
    place["line"] = formula.line;
    place["column"] = formula.column;
  }
  if (formula.paragraph > 0) place["paragraph"] = formula.paragraph;
  (*json)["id"] = formula.id.empty() ? Json() : Json(formula.id);
  (*json)["number"] = formula.number;
  (*json)["place"] = std::move(place);
  (*json)["alttext"] = formula.alttext.empty() ? Json() : Json(formula.alttext);
  (*json)["tex"] = formula.tex.empty() ? Json() : Json(formula.tex);
}

// Shows "file: n of m formulas" on a terminal; nothing in a pipe. The line
// is blanked with spaces, not an escape sequence, which every console of
// both systems takes.
class Progress {
 public:
  Progress() : shown_(IsTerminal(stderr)) {}
  ~Progress() { Clear(); }
  void Show(const std::string& file, int done, int all) {
    if (!shown_) return;
    std::string line = "speak: " + file + ": " + std::to_string(done) + " of " +
                       std::to_string(all) + " formulas";
    std::string padding(line.size() < width_ ? width_ - line.size() : 0, ' ');
    std::fprintf(stderr, "\r%s%s", line.c_str(), padding.c_str());
    std::fflush(stderr);
    width_ = std::max(width_, line.size());
  }
  // Blanks the line, before a message or at the end.
  void Clear() {
    if (width_ == 0) return;
    std::fprintf(stderr, "\r%s\r", std::string(width_, ' ').c_str());
    std::fflush(stderr);
    width_ = 0;
  }

 private:
  const bool shown_;
  std::size_t width_ = 0;  // of the longest line shown since the last Clear
};

int RunDoc(const DocOptions& options) {
#if defined(_WIN32)
  if (options.sound && options.bank.empty()) {
    return Complain(kUsageError,
                    "--sound needs --bank in the Windows build (espeak-ng is "
                    "in the Linux build only)");
  }
#endif
  if ((options.sound || !options.bank.empty()) && options.out.empty()) {
    return Complain(kUsageError,
                    "a sound per formula needs --out DIR to write it into");
  }
  if (!options.bank.empty()) {
    if (int refused = bank::RefuseBank(options.bank); refused != kSuccess) {
      return refused;
    }
  }
  std::unique_ptr<host::Module> module = LoadModule(options.module);
  if (module == nullptr) return kUsageError;
  Progress progress;
  OutFolder out([&progress] { progress.Clear(); });
  if (!options.out.empty()) {
    std::string error;
    OutOptions out_options{options.out, options.bank, options.sound,
                           options.gap_ms};
    if (!out.Open(out_options, &error)) return Complain(kFailure, error);
  }

  bool document_failed = false;
  bool formula_failed = false;
  bool module_fault = false;
  int printed = 0;
  for (const std::string& file : options.files) {
    Document document;
    std::string error;
    if (!ReadDocumentFile(PathFromArgument(file), DocumentLimits(), &document,
                          &error)) {
      progress.Clear();
      Complain(kUsageError, file + ": " + error);
      document_failed = true;
      continue;
    }
    const int found = static_cast<int>(document.formulas.size());
    for (const Formula& formula : document.formulas) {
      if (OutputFailed()) break;
      progress.Show(file, formula.number - 1, found);
      FormulaInput input{
          formula.markup,
          formula.convert != nullptr ? formula.convert : FromMathml,
          options.digit_groups ? 2 : 0};
      InputReading read;
      ReadInput(*module, input, &read);
      // What the reader assumed, as `speak --mathml` says it: a line on
      // standard error whatever the output, beside "warnings" in the JSON.
      for (const MathmlWarning& warning : read.warnings) {
        progress.Clear();
        std::fprintf(stderr, "speak: warning: %s, %s: %s\n",
                     PlaceText(file, formula).c_str(),
                     FormulaName(formula).c_str(), warning.message.c_str());
      }
      Json json;
      std::string failure;
      if (read.root == nullptr) {
        // The error's line and column count in the formula as handed to
        // the reader (its JSON "formula"), not in the document: the
        // message goes with the formula's own place.
        failure = read.message;
        json =
            JsonError(read.text, read.message, read.column, read.refusal.key);
        json["error"]["line"] = read.line;
      } else {
        json = JsonReport(read.reading, options.gloss);
        for (const MathmlWarning& warning : read.warnings) {
          json["warnings"].push_back({{"key", warning.key},
                                      {"message", warning.message},
                                      {"line", warning.line},
                                      {"column", warning.column}});
        }
        for (const std::string& fault : read.reading.faults) {
          failure = "module wrote a text badly: " + fault;
          module_fault = true;
        }
        if (std::string refused = RefusedMessage(read.reading);
            !refused.empty()) {
          failure = refused;
        }
        if (!failure.empty()) json["error"] = {{"message", failure}};
      }
      AddMembers(file, formula, &json);
      if (!options.out.empty()) {
        OutEntry entry{formula.id, formula.number, PlaceText(file, formula)};
        // Add reports a failure on standard error itself.
        if (!out.Add(entry, JsonLine(json),
                     read.root != nullptr ? &read.reading : nullptr, failure)) {
          formula_failed = true;
        }
        continue;
      }
      if (!failure.empty()) {
        progress.Clear();
        Complain(kFailure, PlaceText(file, formula) + ", " +
                               FormulaName(formula) + ": " + failure);
        formula_failed = true;
      }
      if (options.json) {
        Print(JsonLine(json));
      } else if (read.root != nullptr) {
        Print((printed > 0 ? "\n" : "") + FormulaName(formula) + " (" +
              std::to_string(formula.number) + " of " + std::to_string(found) +
              "), " + PlaceText(file, formula) + "\n" +
              TextReport(read.reading, options.gloss));
        ++printed;
      }
    }
    progress.Clear();
  }
  if (!options.out.empty()) {
    std::string error;
    if (!out.Finish(&error)) return Complain(kFailure, error);
  }
  int status = module_fault      ? kModuleFault
               : document_failed ? kUsageError
               : formula_failed  ? kFailure
                                 : kSuccess;
  return FinishOutput(status);
}

}  // namespace

void AddDocCommand(CLI::App& app, int* status) {
  auto options = std::make_shared<DocOptions>();
  CLI::App* command = app.add_subcommand(
      "doc",
      "read every formula of documents in order: HTML and XHTML pages, EPUB "
      "books, OpenDocument text, Word documents (the kind is taken from the "
      "content)");
  command->add_option("FILE", options->files, "the documents")
      ->required()
      ->check(NotEmpty());
  command->add_flag("--json", options->json,
                    "one JSON object per formula, with its id, number and "
                    "place");
  AddReadingFlags(command, &options->gloss, &options->digit_groups);
  AddModuleOption(command, &options->module);
  command
      ->add_option("--out", options->out,
                   "write a JSON file per formula into DIR, and index.json "
                   "and index.csv")
      ->type_name("DIR")
      ->check(NotEmpty());
  CLI::Option* bank =
      command
          ->add_option("--bank", options->bank,
                       "with --out: a WAV per formula from the sound bank in "
                       "DIR")
          ->type_name("DIR")
          ->check(NotEmpty());
  command->add_flag("--sound", options->sound,
                    "with --out: a WAV per formula (from --bank, else the "
                    "glosses spoken by espeak-ng)");
  command
      ->add_option("--gap", options->gap_ms,
                   "with --bank: silence between fragments (default 40)")
      ->type_name("MS")
      ->check(NumberIn(0, 10000))
      ->needs(bank);
  command->callback([options, status] { *status = RunDoc(*options); });
}

}  // namespace dutch::speak::documents
