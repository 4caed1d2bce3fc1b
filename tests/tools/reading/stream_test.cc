// A batch is read, spoken, printed and forgotten a formula at a time; the
// statuses tell the module's faults from this host's limits and from a
// reader that went away.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "host/formula.h"
#include "model/host_records.h"
#include "nlohmann/json.hpp"
#include "tests/tools/speak_process.h"

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

namespace dutch {
namespace {

using testing::Lines;
using testing::Native;
using testing::Quote;
using testing::Result;
using testing::Scratch;
using testing::Slurp;
namespace fs = std::filesystem;
using testing::Speak;
using testing::SpeakProgram;

// A text the module measures past this host's limit is the host's refusal,
// not a fault of the module; a size below 1 is the module's.
TEST(HostLimitTest, ARefusedTextIsNotAProtocolFault) {
  namespace m = dutch::model;
  struct Case {
    int32_t size;
    bool refused;
    bool fault;
  };
  for (const Case c : {Case{host::Formula::kMaxTextSize, true, false},
                       Case{host::Formula::kMaxTextSize + 5, true, false},
                       Case{-3, false, true}}) {
    host::Formula formula;
    host::Formula::Node x = formula.Character(u'x');
    host::Formula::Node root = formula.Line({x});
    formula.Speak(
        root,
        [&](host::Formula::Node) { x->Set(m::common::kTextSize, c.size); },
        [](host::Formula::Node) {});
    EXPECT_EQ(!formula.RefusedTexts().empty(), c.refused) << c.size;
    EXPECT_EQ(!formula.ProtocolFaults().empty(), c.fault) << c.size;
    if (c.refused) {
      EXPECT_EQ(formula.RefusedTexts().front(),
                "record 0 (kind 10) slot 0: " + std::to_string(c.size) +
                    " characters");
    }
  }
}

#if !defined(_WIN32)

// Runs `command` with sh; its standard output.
std::string Shell(const std::string& command) {
  FILE* pipe = popen(command.c_str(), "r");
  std::string out;
  if (pipe == nullptr) return out;
  char chunk[4096];
  std::size_t got;
  while ((got = std::fread(chunk, 1, sizeof(chunk), pipe)) > 0) {
    out.append(chunk, got);
  }
  pclose(pipe);
  return out;
}

// 200,000 formulas in 128 MiB of address space: without streaming, speak
// kept about 21 KB a formula and ran out before printing one.
TEST(StreamTest, ABigBatchRunsInLittleMemory) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer needs more address space than the limit";
#endif
  std::string batch;
  for (int i = 0; i < 200000; ++i) batch += "1+1\n";
  Result result = Speak({"--json"}, batch, "ulimit -v 131072; ");
  ASSERT_EQ(result.status, 0) << result.err;
  std::vector<std::string> lines = Lines(result.out);
  ASSERT_EQ(lines.size(), 200000u);
  EXPECT_EQ(nlohmann::json::parse(lines.back())["sequence"].size(), 3u);
}

// Each line is read as it arrives: the answer to the first comes while
// the second has not been written.
TEST(StreamTest, ALineIsAnsweredBeforeTheNextArrives) {
  fs::path fifo = Scratch() / "stream_fifo";
  fs::remove(fifo);
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  fs::path out = Scratch() / "stream_out";
  fs::path early = Scratch() / "stream_early";
  fs::remove(out);
  fs::remove(early);
  // The writer waits (up to 10 s) until speak's first answer is there, notes
  // whether it came, then sends the second line.
  const std::string answered = "[ -s " + Quote(Native(out)) + " ]";
  Shell("( printf '1+1\\n'; i=0; while ! " + answered +
        " && [ $i -lt 100 ]; do sleep 0.1; i=$((i+1)); done; " + answered +
        " && echo yes > " + Quote(Native(early)) + "; printf '2\\n' ) > " +
        Quote(Native(fifo)) + " & " + Quote(Native(SpeakProgram())) +
        " --json < " + Quote(Native(fifo)) +
        " | while IFS= read -r line; do echo \"$line\" >> " +
        Quote(Native(out)) + "; done; wait");
  EXPECT_EQ(Lines(Slurp(out)).size(), 2u);
  EXPECT_EQ(Slurp(early), "yes\n") << "the first answer waited for the input";
}

// A reader that goes away gives status 1 and a message, not a signal.
TEST(StreamTest, AClosedPipeIsStatusOne) {
  fs::path in = Scratch() / "pipe_in.txt";
  std::string batch;
  for (int i = 0; i < 20000; ++i) batch += "x^2+1\n";
  std::ofstream(in) << batch;
  fs::path err = Scratch() / "pipe_err.txt";
  fs::path status = Scratch() / "pipe_status.txt";
  Shell("{ " + Quote(Native(SpeakProgram())) + " < " + Quote(Native(in)) +
        " 2> " + Quote(Native(err)) + "; echo $? > " + Quote(Native(status)) +
        "; } | head -c10 > /dev/null");
  EXPECT_EQ(Slurp(status), "1\n");
  EXPECT_EQ(Slurp(err), "speak: cannot write the output: Broken pipe\n");
}

#endif

}  // namespace
}  // namespace dutch
