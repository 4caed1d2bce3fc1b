// The audit of a sound bank, as a studio runs it before delivery: which
// names of the inventory have no sound, an unreadable, empty or silent
// one, one in a format the host cannot take or that differs from the
// bank's, one that clips, is too long, carries silence at its ends, is
// louder or quieter than the rest or has a DC offset, what a listener
// hears (listen.h), or one saved under another letter case; and what
// unfinished writes left behind. The same
// code and thresholds in both builds (README gives them and why).
#ifndef TOOLS_SPEAK_BANK_CHECK_H_
#define TOOLS_SPEAK_BANK_CHECK_H_

#include <filesystem>
#include <string>
#include <vector>

#include "tools/speak/bank/sound.h"

namespace dutch::speak::bank {

// The thresholds of the studio checks.
inline constexpr int kClippedRun = 3;        // samples at full scale
inline constexpr double kLongSeconds = 5;    // longer is always long
inline constexpr double kLongFactor = 3;     // times the folder's median
inline constexpr double kPaddedMs = 150;     // quiet at either end
inline constexpr double kQuietDb = -50;      // what counts as quiet
inline constexpr double kWindowMs = 10;      // level measured per window
inline constexpr double kLoudnessDb = 6;     // from the bank's median
inline constexpr double kDcFraction = 0.01;  // of full scale
// A pause take (the list comma): no sample above -40 dBFS, 0.1 to 0.4 s.
inline constexpr int kPauseLoudest = 328;
inline constexpr double kPauseSeconds[] = {0.1, 0.4};

// Rates a bank may have: those every Windows wave player takes.
inline constexpr int kDeliveryRates[] = {8000,  11025, 16000, 22050,
                                         32000, 44100, 48000};

// Why `format` is no delivery format for the host, or empty when it is one
// (16-bit PCM in a plain fmt chunk, mono or stereo, a rate of
// kDeliveryRates).
std::string DeliveryProblem(const Format& format);

// The detail of a `format` fault for a file in `format` ("22050 Hz, mono,
// 24-bit PCM: the host needs 16-bit PCM"), or empty for a delivery format.
std::string FormatFault(const Format& format);

// What `bank check` holds against a take's file on its own, before its
// sound is measured or compared with the bank: the kind (missing,
// unreadable, empty, format) and the detail, or an empty kind. Playback
// refuses exactly these.
struct FileVerdict {
  std::string kind;
  std::string detail;
};
FileVerdict JudgeFile(ReadResult result, const WavInfo& info,
                      const std::string& why);

// What the checks measure of one sound.
struct Measures {
  int peak = 0;            // the loudest sample
  int full_scale_run = 0;  // the longest run of samples at full scale, in a
                           // channel
  double lead_ms = 0;      // quiet (below kQuietDb) before the sound
  double trail_ms = 0;     // and after it
  bool audible = false;    // some window reaches kQuietDb
  double rms_db = -200;    // RMS level of the sound between its quiet ends
  double mean = 0;         // the mean sample, as a fraction of full scale
};
Measures Measure(const Sound& sound);

struct Finding {
  std::u16string name;
  std::string file;    // "Znaki/pl.wav"
  std::string kind;    // one of kFindingKinds
  std::string detail;  // the reason, the measure, the other name or file
};

struct CheckReport {
  int names = 0;         // names checked (those that can be files)
  int good = 0;          // names whose file has no finding
  int placeholders = 0;  // files made by `speak bank make`
  Format format;         // the bank's format: that of most files that are
                         // in a delivery format
  double median_db = 0;  // the bank's median RMS level
  std::vector<Finding> findings;
  std::vector<std::u16string> no_file;  // names with no file, not even a
                                        // delivery file
  std::vector<std::string> unknown;     // .wav files that belong to no name
  // The temporary files of writes that did not finish (".pl.wav.Ab3dE9").
  std::vector<std::string> leftovers;

  // Every name that can be a file has a good sound, and no write was left
  // unfinished.
  bool complete() const { return findings.empty() && leftovers.empty(); }
  int Count(const std::string& kind) const;
};

// The kinds of finding in the order the summary counts them.
inline constexpr const char* kFindingKinds[] = {
    "missing", "case",   "unreadable", "empty", "format", "silent",
    "clipped", "dc",     "padded",     "pause", "click",  "hum",
    "noise",   "breath", "loudness",   "long"};

// Audits the bank in `bank` for `names`. Never throws for what a file
// holds.
CheckReport CheckBank(const std::filesystem::path& bank,
                      const std::vector<std::u16string>& names);

// `speak bank check DIR` (and `speak --check-sounds DIR`): prints a line
// per finding ("NAME<tab>KIND<tab>FILE<tab>DETAIL") and a summary on
// standard error; with `update`, writes DIR/bank.tsv anew. Returns 0 when
// the bank is complete and uniform, 1 when it is not (or bank.tsv cannot
// be written), 2 when `folder` is not a folder or cannot be listed.
int RunCheck(const std::string& folder, int triads, bool update);

}  // namespace dutch::speak::bank

#endif  // TOOLS_SPEAK_BANK_CHECK_H_
