#include "tools/speak/bank/command.h"

#include <cstdio>
#include <memory>

#include "host/utf8.h"
#include "nlohmann/json.hpp"
#include "tools/common/write_whole.h"
#include "tools/speak/app.h"
#include "tools/speak/bank/script.h"
#include "tools/speak/reading/glossary.h"

#if !defined(_WIN32)
#include "tools/speak/bank/check.h"
#include "tools/speak/bank/make.h"
#include "tools/speak/bank/playback.h"
#endif

namespace dutch::speak::bank {
namespace {

CLI::Option* AddTriads(CLI::App* command, int* triads) {
  return command
      ->add_option("--triads", *triads,
                   "scale words for numbers of up to N triads (default 7)")
      ->type_name("N")
      ->check(CLI::Range(1, 1000).description(""));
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

int WriteScript(const std::string& path, int triads) {
  std::vector<std::u16string> names = Inventory(triads);
  int status = WriteTextFile(path, ScriptCsv(names));
  if (status == kSuccess && path != "-") {
    Complain(kSuccess, path + ": " + std::to_string(names.size()) +
                           " fragment names to record");
  }
  return status;
}

}  // namespace

bool SoundAvailable(const std::string& what) {
#if defined(_WIN32)
  Complain(kUsageError, what +
                            " is not available in the Windows build (it has "
                            "no libsndfile or espeak-ng); use the Linux speak");
  return false;
#else
  (void)what;
  return true;
#endif
}

int RefuseBank(const std::string& folder) {
  if (!SoundAvailable("--bank")) return kUsageError;
  std::error_code error;
  if (!std::filesystem::is_directory(PathFromArgument(folder), error)) {
    return Complain(kUsageError, "--bank: " + folder + " is not a folder");
  }
  return kSuccess;
}

int CheckSounds(const std::string& folder, int triads) {
  if (!SoundAvailable("speak bank check")) return kUsageError;
#if defined(_WIN32)
  (void)folder;
  (void)triads;
  return kUsageError;
#else
  return RunCheck(folder, triads);
#endif
}

int PlayFromBank(const std::string& folder,
                 const std::vector<std::u16string>& heard, double gap_ms,
                 const std::string& wav, bool json) {
  if (int refused = RefuseBank(folder); refused != kSuccess) return refused;
#if defined(_WIN32)
  (void)folder;
  (void)heard;
  (void)gap_ms;
  (void)wav;
  (void)json;
  return kUsageError;
#else
  std::filesystem::path bank = PathFromArgument(folder);
  Playback playback;
  std::string message;
  if (!Play(bank, heard, gap_ms, &playback, &message)) {
    return Complain(kUsageError, message + "; nothing played");
  }
  if (!wav.empty()) {
    if (!WritePlayback(playback, PathFromArgument(wav), &message)) {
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
#endif
}

void AddBankCommand(CLI::App& app, int* status) {
  CLI::App* bank = app.add_subcommand(
      "bank", "the sound bank: its recording script, placeholders, audit");
  bank->callback([bank, status] {
    if (bank->get_subcommands().empty()) {
      *status = Complain(kUsageError,
                         "speak bank needs a command: script, make or check "
                         "(see speak bank --help)");
    }
  });

  struct Options {
    std::string target;
    int triads = kDefaultTriads;
#if !defined(_WIN32)
    MakeOptions make;
#else
    std::string only;
    bool force = false;
    int jobs = 0;
#endif
  };
  auto options = std::make_shared<Options>();

  CLI::App* script = bank->add_subcommand(
      "script",
      "write the recording script: a CSV row per fragment name (file, words, "
      "example, delivery), then the names that cannot be files and the case "
      "collisions");
  script
      ->add_option("FILE.csv", options->target,
                   "the CSV file (- for "
                   "standard output)")
      ->required();
  AddTriads(script, &options->triads);
  script->callback([options, status] {
    *status = WriteScript(options->target, options->triads);
  });

  CLI::App* make = bank->add_subcommand(
      "make",
      "make a placeholder bank: every fragment name spoken by espeak-ng into "
      "DIR/folder/name.wav, with the manifest DIR/bank.tsv; a rerun makes "
      "only what is missing or out of date, and never replaces recordings");
  make->add_option("DIR", options->target, "the bank's folder")->required();
  AddTriads(make, &options->triads);
#if !defined(_WIN32)
  std::string* only = &options->make.only;
  bool* force = &options->make.force;
  int* jobs = &options->make.jobs;
#else
  std::string* only = &options->only;
  bool* force = &options->force;
  int* jobs = &options->jobs;
#endif
  make->add_option("--only", *only,
                   "only the names that match this regular expression")
      ->type_name("REGEX");
  make->add_flag("--force", *force,
                 "make every placeholder again, up to date or not");
  make->add_option("--jobs", *jobs, "synthesize N at a time (default: cores)")
      ->type_name("N")
      ->check(CLI::Range(1, 256).description(""));
  make->callback([options, status] {
    if (!SoundAvailable("speak bank make")) {
      *status = kUsageError;
      return;
    }
#if !defined(_WIN32)
    options->make.triads = options->triads;
    *status = RunMake(options->target, options->make);
#endif
  });

  CLI::App* check = bank->add_subcommand(
      "check",
      "audit a bank: missing, unreadable, odd-format, empty or silent "
      "sounds, and names that share a file; status 0 only when complete and "
      "uniform");
  check->add_option("DIR", options->target, "the bank's folder")->required();
  AddTriads(check, &options->triads);
  check->callback([options, status] {
    *status = CheckSounds(options->target, options->triads);
  });
}

}  // namespace dutch::speak::bank
