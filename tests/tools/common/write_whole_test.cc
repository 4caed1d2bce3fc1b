// Writing a file whole: what stands at the target decides how it is written
// (replaced, followed, written through or refused), through the helper and
// through speak's own outputs.
#include "tools/common/write_whole.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/tools/speak_process.h"

#if !defined(_WIN32)
#include <sys/stat.h>
#include <unistd.h>

#include "tools/speak/bank/sound.h"
#endif

namespace dutch {
namespace {

using testing::Lines;
using testing::Native;
using testing::Result;
using testing::Scratch;
using testing::Slurp;
using testing::Speak;
namespace fs = std::filesystem;

fs::path Fresh(const std::string& name) {
  fs::path folder = Scratch() / "whole" / name;
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

// The names in `folder`, as one sorted line.
std::string Listing(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  std::string text;
  for (const std::string& name : names) text += name + " ";
  return text;
}

TEST(WriteWholeTest, ANewFileOrARegularOneIsReplacedWhole) {
  fs::path folder = Fresh("regular");
  std::string error;
  ASSERT_TRUE(tools::WriteWhole(folder / "out.txt", "first", &error)) << error;
  EXPECT_EQ(Slurp(folder / "out.txt"), "first");
  ASSERT_TRUE(tools::WriteWhole(folder / "out.txt", "second", &error)) << error;
  EXPECT_EQ(Slurp(folder / "out.txt"), "second");
  ASSERT_TRUE(tools::WriteWhole(folder / "out.txt", "", &error)) << error;
  EXPECT_EQ(Slurp(folder / "out.txt"), "");
  EXPECT_EQ(Listing(folder), "out.txt ") << "no temporary file is left";
}

TEST(WriteWholeTest, AFolderIsRefusedAndNothingIsLeft) {
  fs::path folder = Fresh("refused");
  fs::create_directory(folder / "sub");
  std::string error;
  EXPECT_FALSE(tools::WriteWhole(folder / "sub", "x", &error));
  EXPECT_NE(error.find("cannot write " + tools::PathText(folder / "sub")),
            std::string::npos)
      << error;
  EXPECT_TRUE(fs::is_directory(folder / "sub"));
  EXPECT_FALSE(tools::WriteWhole(folder / "no" / "such.txt", "x", &error));
  EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
  EXPECT_EQ(Listing(folder), "sub ");
}

#if defined(_WIN32)
TEST(WriteWholeTest, TheNulDeviceIsWrittenThrough) {
  std::string error;
  EXPECT_TRUE(tools::WriteWhole("NUL", "x", &error)) << error;
}
#else

TEST(WriteWholeTest, AHardLinkKeepsTheOldTextAndTheModeFollowsTheUmask) {
  fs::path folder = Fresh("modes");
  std::string error;
  ASSERT_TRUE(tools::WriteWhole(folder / "out.txt", "old", &error)) << error;
  fs::create_hard_link(folder / "out.txt", folder / "other.txt");
  for (mode_t mask : {022, 027, 077, 002}) {
    mode_t before = umask(mask);
    bool written = tools::WriteWhole(folder / "out.txt", "new", &error);
    umask(before);
    ASSERT_TRUE(written) << error;
    struct stat info;
    ASSERT_EQ(stat((folder / "out.txt").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask) << "umask " << mask;
  }
  EXPECT_EQ(Slurp(folder / "out.txt"), "new");
  EXPECT_EQ(Slurp(folder / "other.txt"), "old") << "replaced, not rewritten";
}

TEST(WriteWholeTest, ALinkIsFollowedToWhatItNames) {
  fs::path folder = Fresh("links");
  fs::create_directory(folder / "real");
  std::ofstream(folder / "real" / "target.txt") << "old";
  fs::create_symlink("real/target.txt", folder / "link.txt");
  fs::create_symlink("link.txt", folder / "link2.txt");
  fs::create_symlink("real/new.txt", folder / "dangling.txt");
  fs::create_directory_symlink("real", folder / "folder_link");
  fs::create_symlink("loop_b", folder / "loop_a");
  fs::create_symlink("loop_a", folder / "loop_b");
  std::string error;
  ASSERT_TRUE(tools::WriteWhole(folder / "link2.txt", "through", &error))
      << error;
  EXPECT_EQ(Slurp(folder / "real" / "target.txt"), "through");
  EXPECT_TRUE(fs::is_symlink(folder / "link.txt"));
  EXPECT_TRUE(fs::is_symlink(folder / "link2.txt"));
  ASSERT_TRUE(tools::WriteWhole(folder / "dangling.txt", "made", &error))
      << error;
  EXPECT_TRUE(fs::is_symlink(folder / "dangling.txt"));
  EXPECT_EQ(Slurp(folder / "real" / "new.txt"), "made");
  EXPECT_FALSE(tools::WriteWhole(folder / "folder_link", "x", &error));
  EXPECT_NE(error.find("directory"), std::string::npos) << error;
  EXPECT_TRUE(fs::is_symlink(folder / "folder_link"));
  EXPECT_FALSE(tools::WriteWhole(folder / "loop_a", "x", &error));
  EXPECT_EQ(Listing(folder),
            "dangling.txt folder_link link.txt link2.txt loop_a loop_b real ");
  EXPECT_EQ(Listing(folder / "real"), "new.txt target.txt ");
}

TEST(WriteWholeTest, AFifoAndACharacterDeviceAreWrittenThrough) {
  fs::path folder = Fresh("through");
  fs::path fifo = folder / "pipe.wav";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string got;
  std::thread reader([&] { got = Slurp(fifo); });
  std::string error;
  EXPECT_TRUE(tools::WriteWhole(fifo, "through the pipe", &error)) << error;
  reader.join();
  EXPECT_EQ(got, "through the pipe");
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_TRUE(tools::WriteWhole("/dev/null", "x", &error)) << error;
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  EXPECT_EQ(Listing(folder), "pipe.wav ");
}

// The temporary file is made, never opened: whatever already stands at its
// name (here a link to another file) is passed over for the next name.
TEST(WriteWholeTest, TheTemporaryFileIsMadeExclusively) {
  fs::path folder = Fresh("exclusive");
  std::ofstream(folder / "victim.txt") << "keep";
  fs::create_symlink(folder / "victim.txt", folder / ".out.txt.AAAAAA");
  static int calls = 0;
  calls = 0;
  tools::SetTemporarySuffixSource(
      [] { return std::string(calls++ == 0 ? "AAAAAA" : "BBBBBB"); });
  std::string error;
  bool written = tools::WriteWhole(folder / "out.txt", "new", &error);
  tools::SetTemporarySuffixSource(nullptr);
  ASSERT_TRUE(written) << error;
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(Slurp(folder / "out.txt"), "new");
  EXPECT_EQ(Slurp(folder / "victim.txt"), "keep");
  EXPECT_TRUE(fs::is_symlink(folder / ".out.txt.AAAAAA"));
}

// What a killed write left beside its target (".NAME." and six letters or
// digits, a regular file) is named, and the next write to that target
// removes it; nothing else is touched.
TEST(WriteWholeTest, LeftoversOfAKilledWriteAreNamedThenRemoved) {
  fs::path folder = Fresh("leftovers");
  for (const char* name :
       {".out.txt.a1B2c3", ".out.txt.zzzzzz", ".out.txt.abc12",
        ".out.txt.abc1234", ".out.txt.abc-12", ".other.txt.a1B2c3",
        "out.txt.a1B2c3"}) {
    std::ofstream(folder / name) << "partial";
  }
  fs::create_symlink("out.txt", folder / ".out.txt.linked");
  fs::create_directory(folder / ".out.txt.folder");
  std::vector<fs::path> found = tools::LeftoversOf(folder / "out.txt");
  std::set<std::string> names;
  for (const fs::path& path : found) names.insert(path.filename().string());
  EXPECT_EQ(names,
            (std::set<std::string>{".out.txt.a1B2c3", ".out.txt.zzzzzz"}));
  std::string error;
  ASSERT_TRUE(tools::WriteWhole(folder / "out.txt", "whole", &error)) << error;
  EXPECT_EQ(Listing(folder),
            ".other.txt.a1B2c3 .out.txt.abc-12 .out.txt.abc12 .out.txt.abc1234 "
            ".out.txt.folder .out.txt.linked out.txt out.txt.a1B2c3 ");
  EXPECT_TRUE(tools::LeftoversOf(folder / "out.txt").empty());
}

// The one name test that both a write and a bank's audit use.
TEST(WriteWholeTest, LeftoverNamesAreADotANameADotAndSixLettersOrDigits) {
  struct Case {
    const char* name;
    bool leftover;
  };
  constexpr Case kCases[] = {
      {".out.txt.a1B2c3", true},  {".x.ZZZZZZ", true},
      {".a.b.c.000000", true},    {"..abcdef", false},
      {".out.txt.abc12", false},  {".out.txt.abc1234", false},
      {".out.txt.abc-12", false}, {"out.txt.a1B2c3", false},
      {".out.txt_a1B2c3", false}, {"", false},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(tools::IsLeftoverName(c.name), c.leftover) << c.name;
  }
}

// A read-only file is refused and left as it was, for root too (a file no
// one may write); so is an empty name.
TEST(WriteWholeTest, ReadOnlyFilesAndEmptyNamesAreRefused) {
  fs::path folder = Fresh("read_only");
  for (mode_t mode : {0444, 0400, 0555}) {
    SCOPED_TRACE(mode);
    fs::path target = folder / "locked.txt";
    fs::remove(target);
    std::ofstream(target) << "keep";
    ASSERT_EQ(chmod(target.c_str(), mode), 0);
    std::string error;
    EXPECT_FALSE(tools::WriteWhole(target, "new", &error));
    EXPECT_NE(error.find("locked.txt: it is read-only"), std::string::npos)
        << error;
    struct stat info;
    ASSERT_EQ(stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, mode);
    EXPECT_EQ(Slurp(target), "keep");
  }
  std::string error;
  EXPECT_FALSE(tools::WriteWhole("", "x", &error));
  EXPECT_NE(error.find("no file name"), std::string::npos) << error;
  EXPECT_EQ(Listing(folder), "locked.txt ");
}

// A FIFO that no one reads is refused once its wait is over, not waited on
// for ever, and stays a FIFO.
TEST(WriteWholeTest, AFifoWithoutAReaderIsRefusedInTime) {
  fs::path folder = Fresh("no_reader");
  fs::path fifo = folder / "pipe.wav";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const auto start = std::chrono::steady_clock::now();
  std::string error;
  EXPECT_FALSE(tools::WriteWhole(fifo, "x", &error));
  const double took =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
          .count();
  EXPECT_NE(error.find("no one opened the FIFO for reading within 3 s"),
            std::string::npos)
      << error;
  EXPECT_GE(took, tools::kFifoWaitSeconds - 0.1);
  EXPECT_LT(took, tools::kFifoWaitSeconds + 2);
  EXPECT_TRUE(fs::is_fifo(fifo));
}

TEST(WriteWholeTest, APrivateFolderIsTheUsersAlone) {
  std::string error;
  fs::path folder = tools::PrivateFolder(&error);
  ASSERT_FALSE(folder.empty()) << error;
  EXPECT_EQ(tools::PrivateFolder(&error), folder) << "one folder a process";
  struct stat info;
  ASSERT_EQ(lstat(folder.c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0700);
}

// speak's own outputs: each kind of target, through the sound bank's
// preview (--bank --wav), the recording script and bank make's manifest.
class SpeakOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = Fresh("speak");
    bank_ = folder_ / "bank";
    speak::bank::Sound sound;
    sound.format = speak::bank::BankFormat();
    sound.samples.assign(500, 3000);
    fs::create_directories(bank_ / "Bukvi");
    std::string error;
    ASSERT_TRUE(speak::bank::WriteWav(bank_ / "Bukvi" / "x_b.wav", sound, "",
                                      "", &error))
        << error;
  }
  Result Preview(const fs::path& wav) {
    return Speak({"--bank", Native(bank_), "--wav", Native(wav), "x"});
  }

  fs::path folder_;
  fs::path bank_;
};

TEST_F(SpeakOutputTest, EveryKindOfTarget) {
  const std::string victim = Native(folder_ / "victim.txt");
  std::ofstream(victim) << "keep";
  // A link: followed, so the file it names holds the sound.
  fs::create_symlink("sound.wav", folder_ / "link.wav");
  Result linked = Preview(folder_ / "link.wav");
  EXPECT_EQ(linked.status, 0) << linked.err;
  EXPECT_TRUE(fs::is_symlink(folder_ / "link.wav"));
  EXPECT_EQ(Slurp(folder_ / "sound.wav").substr(0, 4), "RIFF");
  // A FIFO: written through, and still a FIFO.
  fs::path fifo = folder_ / "pipe.wav";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string heard;
  std::thread reader([&] { heard = Slurp(fifo); });
  Result piped = Preview(fifo);
  reader.join();
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_TRUE(heard == Slurp(folder_ / "sound.wav")) << "another sound";
  EXPECT_TRUE(fs::is_fifo(fifo));
  // A device and standard output: written through.
  Result device = Preview("/dev/null");
  EXPECT_EQ(device.status, 0) << device.err;
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  Result out = Preview("/dev/stdout");
  EXPECT_EQ(out.status, 0) << out.err;
  EXPECT_TRUE(out.out.find(Slurp(folder_ / "sound.wav")) != std::string::npos)
      << "no sound on standard output";
  // A device that refuses the bytes: status 1, the device left as it is.
  Result full = Preview("/dev/full");
  EXPECT_EQ(full.status, 1);
  EXPECT_NE(full.err.find("cannot write /dev/full: No space left on device"),
            std::string::npos)
      << full.err;
  EXPECT_TRUE(fs::is_character_file("/dev/full"));
  // A folder: refused, status 1.
  fs::create_directory(folder_ / "folder.wav");
  Result folder = Preview(folder_ / "folder.wav");
  EXPECT_EQ(folder.status, 1);
  EXPECT_NE(folder.err.find("folder.wav: it is a directory"), std::string::npos)
      << folder.err;
  EXPECT_TRUE(fs::is_directory(folder_ / "folder.wav"));

  // The recording script, with a link planted at each name a temporary
  // file might once have had: the victim is never written.
  fs::create_symlink(victim, folder_ / "script.csv.part");
  fs::create_symlink(victim, folder_ / ".script.csv.part");
  Result script = Speak(
      {"bank", "script", Native(folder_ / "script.csv"), "--triads", "1"});
  EXPECT_EQ(script.status, 0) << script.err;
  EXPECT_EQ(Slurp(folder_ / "script.csv").substr(0, 3), "\xEF\xBB\xBF");
  EXPECT_EQ(Slurp(victim), "keep");
  for (const auto& entry : fs::directory_iterator(folder_)) {
    std::string name = entry.path().filename().string();
    EXPECT_FALSE(name.front() == '.' && name != ".script.csv.part")
        << "left: " << name;
  }
}

// Standard output as the WAV target ("-", or /dev/stdout) holds the sound
// alone: the report goes to standard error. An empty name is refused.
TEST_F(SpeakOutputTest, StandardOutputHoldsTheSoundAlone) {
  ASSERT_EQ(Preview(folder_ / "sound.wav").status, 0);
  const std::string sound = Slurp(folder_ / "sound.wav");
  for (const char* target : {"-", "/dev/stdout"}) {
    SCOPED_TRACE(target);
    Result out = Preview(target);
    EXPECT_EQ(out.status, 0) << out.err;
    EXPECT_TRUE(out.out == sound) << out.out.substr(0, 120);
    EXPECT_NE(out.err.find("heard:  Bukvi\\x_b"), std::string::npos) << out.err;
  }
  EXPECT_FALSE(fs::exists(folder_ / "-"));
  Result json = Speak({"--bank", Native(bank_), "--wav", "-", "--json", "x"});
  EXPECT_TRUE(json.out == sound);
  EXPECT_EQ(json.err.rfind("{\"version\"", 0), 0u) << json.err;
  Result empty = Speak({"--bank", Native(bank_), "--wav", "", "x"});
  EXPECT_EQ(empty.status, 2);
  EXPECT_EQ(empty.err, "speak: --wav takes a name, not an empty one\n");
  EXPECT_EQ(empty.out, "");
}

// A read-only WAV target is refused (status 1) and keeps its bytes and mode.
TEST_F(SpeakOutputTest, AReadOnlyTargetIsKept) {
  fs::path target = folder_ / "kept.wav";
  std::ofstream(target) << "old";
  ASSERT_EQ(chmod(target.c_str(), 0444), 0);
  Result run = Preview(target);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("kept.wav: it is read-only"), std::string::npos)
      << run.err;
  EXPECT_EQ(Slurp(target), "old");
}

TEST_F(SpeakOutputTest, FilesFollowTheUmask) {
  mode_t before = umask(027);
  Result preview = Preview(folder_ / "preview.wav");
  Result script =
      Speak({"bank", "script", Native(folder_ / "s.csv"), "--triads", "1"});
  umask(before);
  EXPECT_EQ(preview.status, 0) << preview.err;
  EXPECT_EQ(script.status, 0) << script.err;
  for (const char* name : {"preview.wav", "s.csv"}) {
    struct stat info;
    ASSERT_EQ(stat((folder_ / name).c_str(), &info), 0) << name;
    EXPECT_EQ(info.st_mode & 0777, 0640) << name;
  }
}

// bank make's manifest is replaced, not rewritten in place: a hard link to
// the old one keeps the old text, and the new one follows the umask.
TEST_F(SpeakOutputTest, BankMakeReplacesItsManifest) {
  if (std::system("espeak-ng --version > /dev/null 2>&1") != 0) {
    GTEST_SKIP() << "espeak-ng is not installed";
  }
  fs::path bank = folder_ / "made";
  fs::create_directories(bank);
  std::ofstream(bank / "bank.tsv") << "stale\n";
  fs::create_hard_link(bank / "bank.tsv", folder_ / "old.tsv");
  mode_t before = umask(022);
  Result made = Speak({"bank", "make", Native(bank), "--only", "^Znaki\\\\pl$",
                       "--triads", "1"});
  umask(before);
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_EQ(Slurp(folder_ / "old.tsv"), "stale\n");
  std::vector<std::string> rows = Lines(Slurp(bank / "bank.tsv"));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].rfind("Znaki\\pl\tZnaki/pl.wav\t", 0), 0u) << rows[1];
  for (const char* name : {"bank.tsv", "Znaki/pl.wav"}) {
    struct stat info;
    ASSERT_EQ(stat((bank / name).c_str(), &info), 0) << name;
    EXPECT_EQ(info.st_mode & 0777, 0644) << name;
  }
}

#endif

}  // namespace
}  // namespace dutch
