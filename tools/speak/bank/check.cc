#include "tools/speak/bank/check.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>

#include "host/utf8.h"
#include "tools/speak/app.h"
#include "tools/speak/bank/make.h"
#include "tools/speak/bank/names.h"
#include "tools/speak/reading/glossary.h"

namespace dutch::speak::bank {
namespace {

// A sound whose loudest sample stays below this is silent (-60 dBFS).
constexpr int kSilentPeak = 33;

}  // namespace

int CheckReport::Count(const std::string& kind) const {
  return static_cast<int>(std::count_if(
      findings.begin(), findings.end(),
      [&](const Finding& finding) { return finding.kind == kind; }));
}

CheckReport CheckBank(const std::filesystem::path& bank,
                      const std::vector<std::u16string>& names) {
  CheckReport report;
  struct Read {
    std::u16string name;
    std::string file;
    WavInfo info;
    int peak = 0;
  };
  std::vector<Read> reads;
  std::set<std::filesystem::path> known;
  for (const std::u16string& name : names) {
    SoundFile file = FileOf(name);
    if (!file.ok()) {
      report.no_file.push_back(name);
      continue;
    }
    ++report.names;
    std::filesystem::path path = file.In(bank);
    known.insert(path.lexically_normal());
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
      report.findings.push_back({name, file.Relative(), "missing", ""});
      continue;
    }
    Read read{name, file.Relative(), {}, 0};
    Sound sound;
    std::string why;
    if (!ReadWav(path, &sound, &read.info, &why)) {
      report.findings.push_back({name, file.Relative(), "unreadable", why});
      continue;
    }
    for (int16_t sample : sound.samples) {
      read.peak = std::max(read.peak, std::abs(static_cast<int>(sample)));
    }
    reads.push_back(std::move(read));
  }

  // The bank's format: the one most files have; a bank made here when
  // there is a tie.
  std::map<std::tuple<int, int, int>, int> counts;
  for (const Read& read : reads) {
    const Format& f = read.info.format;
    ++counts[{f.rate, f.channels, f.encoding}];
  }
  report.format = BankFormat();
  int most = counts[{report.format.rate, report.format.channels,
                     report.format.encoding}];
  for (const auto& [key, count] : counts) {
    if (count > most) {
      most = count;
      report.format = {std::get<0>(key), std::get<1>(key), std::get<2>(key)};
    }
  }

  for (const Read& read : reads) {
    if (IsPlaceholder(read.info)) ++report.placeholders;
    if (!(read.info.format == report.format)) {
      report.findings.push_back(
          {read.name, read.file, "format", read.info.format.Describe()});
    } else if (read.info.frames == 0) {
      report.findings.push_back({read.name, read.file, "empty", "no samples"});
    } else if (read.peak < kSilentPeak) {
      report.findings.push_back(
          {read.name, read.file, "silent", "loudest sample below -60 dBFS"});
    } else {
      ++report.good;
    }
  }

  // Names that differ only in letter case: on a case-insensitive file
  // system their files are one, and all but one name sound wrong.
  report.collisions = CaseCollisions(names);
  for (const std::vector<std::u16string>& group : report.collisions) {
    for (std::size_t i = 1; i < group.size(); ++i) {
      std::filesystem::path first = FileOf(group[0]).In(bank);
      std::filesystem::path other = FileOf(group[i]).In(bank);
      std::error_code error;
      if (std::filesystem::exists(first, error) &&
          std::filesystem::equivalent(first, other, error)) {
        report.findings.push_back(
            {group[i], FileOf(group[i]).Relative(), "shared",
             "the same file as " + host::ToUtf8(group[0]) +
                 " (the file system ignores case)"});
      }
    }
  }

  // Sounds in the bank's folders that no name plays (a misspelt file).
  std::set<std::filesystem::path> folders;
  for (const std::u16string& name : names) {
    SoundFile file = FileOf(name);
    if (file.ok()) folders.insert(bank / std::filesystem::path(file.folder));
  }
  for (const std::filesystem::path& folder : folders) {
    std::error_code error;
    for (const auto& entry :
         std::filesystem::directory_iterator(folder, error)) {
      std::filesystem::path path = entry.path();
      if (path.extension() != ".wav" || known.count(path.lexically_normal())) {
        continue;
      }
      if (path.filename().string().front() == '.') continue;  // unfinished
      report.unknown.push_back(path.lexically_relative(bank).generic_string());
    }
  }
  std::sort(report.unknown.begin(), report.unknown.end());
  return report;
}

int RunCheck(const std::string& folder, int triads) {
  std::filesystem::path bank = PathFromArgument(folder);
  std::error_code error;
  if (!std::filesystem::is_directory(bank, error)) {
    return Complain(kUsageError, folder + " is not a folder");
  }
  std::vector<std::u16string> names = Inventory(triads);
  CheckReport report = CheckBank(bank, names);
  std::string out;
  for (const Finding& finding : report.findings) {
    out += host::ToUtf8(finding.name) + "\t" + finding.kind + "\t" +
           finding.file +
           (finding.detail.empty() ? "" : "\t" + finding.detail) + "\n";
  }
  Print(out);
  int status = FinishOutput(report.complete() ? kSuccess : kFailure);

  std::string summary = folder + ": ";
  int missing = report.Count("missing");
  if (report.complete()) {
    summary += "complete, " + std::to_string(report.names) + " sounds in " +
               report.format.Describe();
  } else {
    summary += std::to_string(missing) + " of " + std::to_string(report.names) +
               " fragment names have no recording";
    for (const char* kind :
         {"unreadable", "format", "empty", "silent", "shared"}) {
      if (int count = report.Count(kind); count > 0) {
        summary += ", " + std::to_string(count) + " " + kind;
      }
    }
    summary += "; the bank's format is " + report.format.Describe();
  }
  summary += "; " + std::to_string(report.placeholders) + " placeholders, " +
             std::to_string(report.names - missing - report.placeholders) +
             " other files";
  Complain(status, summary);
  if (!report.no_file.empty()) {
    std::string list;
    for (const std::u16string& name : report.no_file) {
      list += (list.empty() ? "" : " ") + host::ToUtf8(name);
    }
    Complain(status, std::to_string(report.no_file.size()) +
                         " names cannot be files and are not checked: " + list);
  }
  if (!report.collisions.empty()) {
    std::string list;
    for (const std::vector<std::u16string>& group : report.collisions) {
      list += list.empty() ? "" : "; ";
      for (std::size_t i = 0; i < group.size(); ++i) {
        list += (i > 0 ? " " : "") + host::ToUtf8(group[i]);
      }
    }
    Complain(status, std::to_string(report.collisions.size()) +
                         " groups of names differ only in letter case and "
                         "share one file on a case-insensitive file system "
                         "such as the host's: " +
                         list);
  }
  if (!report.unknown.empty()) {
    std::string list;
    for (const std::string& file : report.unknown) {
      list += (list.empty() ? "" : " ") + file;
    }
    Complain(status, std::to_string(report.unknown.size()) +
                         " files belong to no fragment name: " + list);
  }
  return status;
}

}  // namespace dutch::speak::bank
