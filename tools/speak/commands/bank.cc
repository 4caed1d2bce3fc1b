#include "tools/speak/commands/bank.h"

#include <cstdio>
#include <exception>
#include <memory>

#include "host/utf8.h"
#include "nlohmann/json.hpp"
#include "tools/common/write_whole.h"
#include "tools/speak/app.h"
#include "tools/speak/bank/check.h"
#include "tools/speak/bank/playback.h"
#include "tools/speak/bank/script.h"
#include "tools/speak/commands/read.h"
#include "tools/speak/notation/notation.h"
#include "tools/speak/reading/glossary.h"
#include "tools/speak/reading/reading.h"

#if !defined(_WIN32)
#include "tools/speak/bank/make.h"
#endif

namespace dutch::speak::bank {
namespace {

#if defined(_WIN32)
constexpr const char* kBankCommands = "script or check";
#else
constexpr const char* kBankCommands = "script, make or check";
#endif

CLI::Option* AddTriads(CLI::App* command, int* triads) {
  return command
      ->add_option("--triads", *triads,
                   "scale words for numbers of up to N triads (default 7)")
      ->type_name("N")
      ->check(NumberIn(1, 1000, true));
}

// Writes `text` to `path` whole or not at all ("-": standard output).
int WriteTextFile(const std::string& path, const std::string& text) {
  if (path == "-") {
    Print(text);
    return FinishOutput(kSuccess);
  }
  std::string error;
  if (!tools::WriteWhole(PathFromArgument(path), text, &error)) {
    return Complain(kFailure, error);
  }
  return kSuccess;
}

// The glosses of what the module speaks for `formula`, one after another.
std::string HeardWordsOf(host::Module& module, const std::string& formula) {
  host::Formula records;
  ParseError error;
  host::Formula::Node root = Parse(formula, records, &error);
  if (root == nullptr) return "";
  Reading reading = ReadFormula(module, records, root, formula);
  std::string words;
  for (const std::u16string& name : Heard(reading)) {
    words += (words.empty() ? "" : " ") + host::ToUtf8(Gloss(name));
  }
  return words;
}

// The files beside the script FILE.csv: FILE-names.csv and FILE-notes.txt.
std::string Beside(const std::string& path, const std::string& ending) {
  std::string stem = path;
  std::size_t dot = stem.rfind('.');
  std::size_t slash = stem.find_last_of("/\\");
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
    stem.resize(dot);
  }
  return stem + ending;
}

int WriteScript(const std::string& path, int triads,
                const std::string& module_path) {
  std::vector<std::u16string> names = Inventory(triads);
  // The heard words come from the module itself, as the host reads.
  std::unique_ptr<host::Module> module = LoadModule(module_path);
  if (module == nullptr) return kUsageError;
  ScriptFiles script = Script(names, [&module](const std::string& formula) {
    return HeardWordsOf(*module, formula);
  });
  // Standard output gets the table alone, which a CSV loader reads.
  int status = WriteTextFile(path, script.table);
  if (status != kSuccess || path == "-") return status;
  for (const auto& [ending, text] :
       {std::pair<std::string, const std::string*>{"-names.csv", &script.names},
        {"-notes.txt", &script.notes}}) {
    status = WriteTextFile(Beside(path, ending), *text);
    if (status != kSuccess) return status;
  }
  int takes = 0;
  for (char c : script.table) takes += c == '\n';
  Complain(kSuccess, path + ": " + std::to_string(takes - 1) + " takes for " +
                         std::to_string(names.size()) +
                         " fragment names; beside it " +
                         Beside(path, "-names.csv") + " and " +
                         Beside(path, "-notes.txt"));
  return status;
}

}  // namespace

int RefuseBank(const std::string& folder) {
  std::error_code error;
  if (!std::filesystem::is_directory(PathFromArgument(folder), error)) {
    return Complain(kUsageError, "--bank: " + folder + " is not a folder");
  }
  return kSuccess;
}

int CheckSounds(const std::string& folder, int triads, bool update) {
  return RunCheck(folder, triads, update);
}

int PlayFromBank(const std::string& folder,
                 const std::vector<std::u16string>& heard, double gap_ms,
                 bool any_format, const std::string& wav, bool json) {
  if (int refused = RefuseBank(folder); refused != kSuccess) return refused;
  std::filesystem::path bank = PathFromArgument(folder);
  Playback playback;
  std::string message;
  PlayOptions options;
  options.gap_ms = gap_ms;
  options.any_format = any_format;
  std::vector<std::string> warnings;
  if (!Play(bank, heard, options, &playback, &message, nullptr, &warnings)) {
    return Complain(kUsageError, message + "; nothing played");
  }
  for (const std::string& warning : warnings) {
    Complain(kSuccess, "warning: " + warning);
  }
  if (!wav.empty()) {
    bool written = false;
    try {
      written = WritePlayback(playback, PathFromArgument(wav), &message);
    } catch (const std::exception& failure) {
      return Complain(kUsageError, "cannot make the playback's WAV file: " +
                                       std::string(failure.what()) +
                                       "; nothing written");
    }
    if (!written) {
      return Complain(kFailure, message);
    }
    return kSuccess;
  }
  int64_t total = playback.sound.frames();
  if (json) {
    nlohmann::ordered_json segments = nlohmann::ordered_json::array();
    for (const Segment& segment : playback.segments) {
      segments.push_back({{"name", host::ToUtf8(segment.name)},
                          {"start", playback.Seconds(segment.start)},
                          {"duration", playback.Seconds(segment.frames)},
                          {"start_frame", segment.start},
                          {"frames", segment.frames}});
    }
    nlohmann::ordered_json line = {{"playback",
                                    {{"bank", folder},
                                     {"rate", playback.sound.format.rate},
                                     {"gap_frames", playback.gap},
                                     {"duration", playback.Seconds(total)},
                                     {"frames", total},
                                     {"segments", segments}}}};
    Print(line.dump() + "\n");
    return FinishOutput(kSuccess);
  }
  char line[256];
  std::snprintf(line, sizeof(line),
                "\nplayback from %s (%s, gaps of %.0f ms):\n  start    "
                "duration  fragment\n",
                folder.c_str(), playback.sound.format.Layout().c_str(),
                playback.Seconds(playback.gap) * 1000);
  std::string out = line;
  for (const Segment& segment : playback.segments) {
    std::snprintf(line, sizeof(line), "  %7.3f  %7.3f   ",
                  playback.Seconds(segment.start),
                  playback.Seconds(segment.frames));
    out += line + host::ToUtf8(segment.name) + "\n";
  }
  std::snprintf(line, sizeof(line), "  total    %7.3f s, %zu fragments\n",
                playback.Seconds(total), playback.segments.size());
  Print(out + line);
  return FinishOutput(kSuccess);
}

void AddBankCommand(CLI::App& app, int* status) {
#if defined(_WIN32)
  CLI::App* bank = app.add_subcommand(
      "bank",
      "the sound bank: its recording script and audit (placeholders, `speak "
      "bank make`, are made by the Linux build)");
#else
  CLI::App* bank = app.add_subcommand(
      "bank", "the sound bank: its recording script, placeholders, audit");
#endif
  bank->callback([bank, status] {
    if (bank->get_subcommands().empty()) {
      *status =
          Complain(kUsageError, std::string("speak bank needs a command: ") +
                                    kBankCommands + " (see speak bank --help)");
    }
  });

  struct Options {
    std::string target;
    int triads = kDefaultTriads;
    bool update = false;
    std::string module;
#if !defined(_WIN32)
    MakeOptions make;
#endif
  };
  auto options = std::make_shared<Options>();

  CLI::App* script = bank->add_subcommand(
      "script",
      "write the recording script: a CSV row per take (words, delivery, "
      "example, the example as heard, the files and names it serves, note); "
      "beside it FILE-names.csv (names that need care, with their delivery "
      "files) and FILE-notes.txt (format, level, session length, hints)");
  script
      ->add_option("FILE.csv", options->target,
                   "the CSV file (- for "
                   "standard output)")
      ->required()
      ->check(NotEmpty());
  AddTriads(script, &options->triads);
  AddModuleOption(script, &options->module);
  script->callback([options, status] {
    *status = WriteScript(options->target, options->triads, options->module);
  });

#if !defined(_WIN32)
  CLI::App* make = bank->add_subcommand(
      "make",
      "make a placeholder bank: every fragment name spoken by espeak-ng into "
      "DIR/folder/name.wav, with the manifest DIR/bank.tsv; a rerun makes "
      "only what is missing or out of date, and never replaces recordings");
  make->add_option("DIR", options->target, "the bank's folder")
      ->required()
      ->check(NotEmpty());
  AddTriads(make, &options->triads);
  std::string* only = &options->make.only;
  bool* force = &options->make.force;
  int* jobs = &options->make.jobs;
  make->add_option("--only", *only,
                   "only the names that match this regular expression")
      ->type_name("REGEX");
  make->add_flag("--force", *force,
                 "make every placeholder again, up to date or not");
  make->add_option("--jobs", *jobs, "synthesize N at a time (default: cores)")
      ->type_name("N")
      ->check(NumberIn(1, 256, true));
  make->callback([options, status] {
    options->make.triads = options->triads;
    *status = RunMake(options->target, options->make);
  });

#else
  // Placeholders are spoken by espeak-ng, which exists for the Linux build
  // only; the command stays out of this build's help but says so when used.
  CLI::App* make = bank->add_subcommand("make", "");
  make->group("");
  make->allow_extras();
  make->callback([status] {
    *status = Complain(kUsageError,
                       "speak bank make is in the Linux build only (it needs "
                       "espeak-ng); use the Linux speak");
  });
#endif

  CLI::App* check = bank->add_subcommand(
      "check",
      "audit a bank as a studio does: missing, miscased, unreadable, empty, "
      "silent, clipped, long, padded, too loud or quiet, DC-offset sounds, "
      "files outside the delivery format, and what a listener hears (a "
      "pause, click, hum, noise floor, breath); status 0 only when complete "
      "and clean");
  check->add_option("DIR", options->target, "the bank's folder")
      ->required()
      ->check(NotEmpty());
  AddTriads(check, &options->triads);
  check->add_flag("--update", options->update,
                  "also write DIR/bank.tsv anew from the files as they are");
  check->callback([options, status] {
    *status = CheckSounds(options->target, options->triads, options->update);
  });
}

}  // namespace dutch::speak::bank
