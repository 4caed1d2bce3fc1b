// speak serve through a real HTTP client: the built speak is started on a
// free port, as a user starts it, and asked what the page asks.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "host/module.h"
#include "host/utf8.h"
#include "nlohmann/json.hpp"

#if !defined(_WIN32)
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

extern char** environ;
#endif

namespace dutch {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

fs::path SpeakProgram() {
  fs::path folder = fs::path(host::Module::DefaultPath()).parent_path();
#if defined(_WIN32)
  return folder / "speak.exe";
#else
  return folder / "speak";
#endif
}

#if defined(_WIN32)

TEST(ServeTest, RefusedInTheWindowsBuild) {
  std::string command = "\"\"" + SpeakProgram().string() + "\" serve 2>&1\"";
  FILE* pipe = _popen(command.c_str(), "rb");
  ASSERT_NE(pipe, nullptr);
  std::string out;
  char chunk[512];
  std::size_t got;
  while ((got = std::fread(chunk, 1, sizeof(chunk), pipe)) > 0) {
    out.append(chunk, got);
  }
  EXPECT_EQ(_pclose(pipe), 2);
  EXPECT_NE(out.find("speak: serve is not available in the Windows build"),
            std::string::npos)
      << out;
}

#else

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs speak with `args` to its end, its output captured.
Outcome RunSpeak(const std::vector<std::string>& args) {
  fs::path err = fs::temp_directory_path() /
                 ("serve_test_err_" + std::to_string(getpid()) + ".txt");
  std::string command = "'" + SpeakProgram().string() + "'";
  for (const std::string& arg : args) {
    command += " '";
    for (char c : arg)
      command += c == '\'' ? std::string("'\\''") : std::string(1, c);
    command += "'";
  }
  command += " </dev/null 2>'" + err.string() + "'";
  Outcome run;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char chunk[4096];
  std::size_t got;
  while ((got = std::fread(chunk, 1, sizeof(chunk), pipe)) > 0) {
    run.out.append(chunk, got);
  }
  int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  FILE* in = std::fopen(err.c_str(), "rb");
  while (in != nullptr && (got = std::fread(chunk, 1, sizeof(chunk), in)) > 0) {
    run.err.append(chunk, got);
  }
  if (in != nullptr) std::fclose(in);
  fs::remove(err);
  return run;
}

// `speak serve ARGS` as a child process, stopped when this is destroyed.
class ServeProcess {
 public:
  explicit ServeProcess(std::vector<std::string> args) {
    args.insert(args.begin(), {SpeakProgram().string(), "serve"});
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    int out[2];
    if (pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) !=
        0) {
      pid_ = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    // The first line names the address: "... http://127.0.0.1:PORT/ ...".
    char c;
    while (read(out[0], &c, 1) == 1 && c != '\n') first_line_ += c;
    close(out[0]);
    std::size_t at = first_line_.find("http://127.0.0.1:");
    if (at != std::string::npos) {
      port_ = std::atoi(first_line_.c_str() + at + 17);
    }
  }
  ~ServeProcess() { Stop(); }

  // Ends the server as Ctrl+C does; returns its exit status.
  int Stop() {
    if (pid_ <= 0) return -1;
    kill(pid_, SIGINT);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  int port() const { return port_; }
  const std::string& first_line() const { return first_line_; }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
  std::string first_line_;
};

std::string Body(const std::string& member, const std::string& formula,
                 bool gloss = false) {
  Json body = {{member, formula}};
  if (gloss) body["gloss"] = true;
  return body.dump();
}

class ServeTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    server_ = new ServeProcess({"--port", "0"});
    ASSERT_GT(server_->port(), 0) << server_->first_line();
  }
  static void TearDownTestSuite() {
    EXPECT_EQ(server_->Stop(), 0);
    delete server_;
    server_ = nullptr;
  }

  static httplib::Client Client() {
    httplib::Client client("127.0.0.1", server_->port());
    client.set_read_timeout(120, 0);
    client.set_tcp_nodelay(true);
    return client;
  }
  static httplib::Result Post(const std::string& path,
                              const std::string& body) {
    return Client().Post(path.c_str(), body, "application/json");
  }

  static ServeProcess* server_;
};

ServeProcess* ServeTest::server_ = nullptr;

TEST_F(ServeTest, ListensOnThisMachineOnly) {
  EXPECT_EQ(server_->first_line().rfind("speak: the preview page is at "
                                        "http://127.0.0.1:",
                                        0),
            0u)
      << server_->first_line();
}

TEST_F(ServeTest, ReadingEqualsSpeakJsonWithDisplayAdded) {
  for (const char* formula :
       {"2 3/4 + x^2", "\\frac{1}{2} + \\sqrt{x}", "(a+b)^2", "12345678"}) {
    SCOPED_TRACE(formula);
    for (bool gloss : {false, true}) {
      std::vector<std::string> args = {"--json", formula};
      if (gloss) args.insert(args.begin(), "--gloss");
      Outcome cli = RunSpeak(args);
      ASSERT_EQ(cli.status, 0) << cli.err;
      httplib::Result answer =
          Post("/api/read", Body("notation", formula, gloss));
      ASSERT_TRUE(answer);
      EXPECT_EQ(answer->status, 200);
      EXPECT_EQ(answer->get_header_value("Content-Type"),
                "application/json; charset=utf-8");
      Json json = Json::parse(answer->body);
      // What the page adds: the formula for display, and each text's part.
      ASSERT_TRUE(json.contains("mathml"));
      json.erase("mathml");
      for (Json& text : json["texts"]) text.erase("part");
      EXPECT_EQ(json, Json::parse(cli.out));
    }
  }
}

TEST_F(ServeTest, BadRequestsAndFormulasAreRefusedWithWhy) {
  const std::string deep = std::string(2000, '[') + std::string(2000, ']');
  const std::string nested =
      std::string(1001, '{') + "x" + std::string(1001, '}');
  struct Case {
    std::string body;
    int status;
    std::string message;  // a part of the error's message
    int column;           // 0: the answer has none
  };
  const std::vector<Case> cases = {
      {"not json", 400, "not a JSON object", 0},
      {"[1]", 400, "not a JSON object", 0},
      {"{\"a\":" + deep + "}", 400, "not a JSON object", 0},
      {"{}", 400, "names no formula", 0},
      {R"({"notation": 5})", 400, "\"notation\" must be a string", 0},
      {R"({"notation": "x", "gloss": "yes"})", 400, "true or false", 0},
      {R"({"notation": "x", "file": "/etc/passwd"})", 400, "unknown member", 0},
      {R"({"notation": "x", "mathml": "<math/>"})", 400, "not both", 0},
      {Body("notation", "x^{2"), 422, "never closed", 2},
      {Body("notation", "x + \\frac{1}"), 422, "\\frac needs", 13},
      {Body("notation", nested), 422, "nested deeper than 1000", 1001},
      {Body("mathml", "<math><mi>x</mi><mo>+</mo>\n  <mn>1</mi></math>"), 422,
       "not well-formed XML", 10},
      {Body("mathml", "<math><mi>x</mi>"), 422, "not well-formed XML", 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body.substr(0, 60));
    httplib::Result answer = Post("/api/read", c.body);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, c.status);
    Json json = Json::parse(answer->body);
    EXPECT_NE(json["error"]["message"].get<std::string>().find(c.message),
              std::string::npos)
        << json.dump();
    if (c.column > 0) {
      EXPECT_EQ(json["error"]["column"], c.column);
    } else {
      EXPECT_FALSE(json["error"].contains("column"));
    }
    // The sound of a formula that cannot be read is refused alike.
    httplib::Result audio = Post("/api/audio", c.body);
    ASSERT_TRUE(audio);
    EXPECT_EQ(audio->status, c.status);
  }
}

TEST_F(ServeTest, BodiesOverSixtyFourKibAreRefused) {
  // A small request padded with white space to the limit, and one byte more.
  const std::string request = R"({"notation": "x+1")";
  std::string fits = request + std::string(64 * 1024 - request.size() - 1, ' ');
  fits += "}";
  ASSERT_EQ(fits.size(), 64u * 1024);
  httplib::Result taken = Post("/api/read", fits);
  ASSERT_TRUE(taken);
  EXPECT_EQ(taken->status, 200);

  httplib::Result over = Post("/api/read", " " + fits);
  ASSERT_TRUE(over);
  EXPECT_EQ(over->status, 413);
  EXPECT_NE(over->body.find("over 64 KiB"), std::string::npos) << over->body;
  httplib::Result audio = Post("/api/audio", " " + fits);
  ASSERT_TRUE(audio);
  EXPECT_EQ(audio->status, 413);
}

// MathML in: the reading of `speak --mathml --json`. Every answer shows the
// formula as MathML whose elements carry the places of the texts.
TEST_F(ServeTest, MathmlInAndOut) {
  const std::string formula = "2 3/4 + (x^2)";
  Outcome printed = RunSpeak({"--print-mathml", formula});
  ASSERT_EQ(printed.status, 0) << printed.err;
  std::string mathml = printed.out.substr(0, printed.out.find('\n'));
  Outcome cli = RunSpeak({"--mathml", "--json", mathml});
  ASSERT_EQ(cli.status, 0) << cli.err;
  httplib::Result answer = Post("/api/read", Body("mathml", mathml));
  ASSERT_TRUE(answer);
  ASSERT_EQ(answer->status, 200) << answer->body;
  Json json = Json::parse(answer->body);
  std::string shown = json["mathml"];
  json.erase("mathml");
  std::vector<std::string> parts;
  for (Json& text : json["texts"]) {
    parts.push_back(text["part"]);
    text.erase("part");
  }
  EXPECT_EQ(json, Json::parse(cli.out));
  EXPECT_EQ(parts, (std::vector<std::string>{"1", "2.1", "2.2", "3", "4", "5",
                                             "6", "7"}));
  for (const std::string& part : parts) {
    EXPECT_NE(shown.find("data-place=\"" + part + "\""), std::string::npos)
        << part << " not in " << shown;
  }

  // An error in MathML names its line, as `speak --mathml --json` does.
  httplib::Result bad =
      Post("/api/read",
           Body("mathml", "<math><mi>x</mi><mo>+</mo>\n  <mn>1</mi></math>"));
  ASSERT_TRUE(bad);
  EXPECT_EQ(bad->status, 422);
  EXPECT_EQ(Json::parse(bad->body)["error"]["line"], 2);

  // The same formula in the notation is shown the same way.
  httplib::Result notation = Post("/api/read", Body("notation", formula));
  ASSERT_TRUE(notation);
  EXPECT_EQ(Json::parse(notation->body)["mathml"], shown);
}

// The rate and the sample bytes (the "data" chunk) of a WAV file.
struct Wav {
  int rate = 0;
  int channels = 0;
  std::string data;
  double seconds() const {
    return rate > 0 ? static_cast<double>(data.size()) / (2 * channels) / rate
                    : 0;
  }
};
Wav ReadWav(const std::string& bytes) {
  auto u32 = [&](std::size_t at) {
    uint32_t value;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
  };
  Wav wav;
  if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") != 0) return wav;
  for (std::size_t at = 12; at + 8 <= bytes.size(); at += 8 + u32(at + 4)) {
    if (bytes.compare(at, 4, "fmt ") == 0) {
      wav.channels = static_cast<unsigned char>(bytes[at + 10]);
      wav.rate = u32(at + 12);
    }
    if (bytes.compare(at, 4, "data") == 0) {
      wav.data = bytes.substr(at + 8, u32(at + 4));
    }
  }
  return wav;
}

TEST_F(ServeTest, AudioHasEveryFragmentWithItsTime) {
  httplib::Result answer = Post("/api/audio", Body("notation", "2 3/4 + x^2"));
  ASSERT_TRUE(answer);
  ASSERT_EQ(answer->status, 200) << answer->body;
  EXPECT_EQ(answer->get_header_value("Content-Type"), "audio/wav");
  Wav wav = ReadWav(answer->body);
  ASSERT_GT(wav.rate, 0);
  double seconds = wav.seconds();
  Json times = Json::parse(answer->get_header_value("X-Fragment-Times"));
  ASSERT_EQ(times.size(), 7u);  // the seven fragments heard
  EXPECT_EQ(times[0][0], 0.0);
  for (std::size_t i = 0; i < times.size(); ++i) {
    EXPECT_GT(times[i][1].get<double>(), 0.05) << i;
    if (i > 0) {
      // The fragments follow each other, 40 ms of silence between two.
      double end =
          times[i - 1][0].get<double>() + times[i - 1][1].get<double>();
      EXPECT_NEAR(times[i][0].get<double>() - end, 0.04, 0.0015) << i;
    }
  }
  EXPECT_NEAR(times.back()[0].get<double>() + times.back()[1].get<double>(),
              seconds, 0.0015);
  // The same fragment sounds the same wherever it is heard.
  EXPECT_EQ(times[0][1], times[6][1]);
}

TEST_F(ServeTest, PageAndHealth) {
  httplib::Client client = Client();
  httplib::Result page = client.Get("/");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_EQ(page->get_header_value("Content-Type"), "text/html; charset=utf-8");
  EXPECT_NE(page->get_header_value("Content-Security-Policy")
                .find("script-src 'self'"),
            std::string::npos);
  EXPECT_NE(page->body.find("<script src=\"/page.js\""), std::string::npos);
  for (const char* file : {"/page.js", "/page.css"}) {
    httplib::Result part = client.Get(file);
    ASSERT_TRUE(part);
    EXPECT_EQ(part->status, 200) << file;
    EXPECT_GT(part->body.size(), 1000u) << file;
  }
  httplib::Result missing = client.Get("/etc/passwd");
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->status, 404);
  httplib::Result health = client.Get("/api/health");
  ASSERT_TRUE(health);
  Json json = Json::parse(health->body);
  EXPECT_EQ(json["status"], "ok");
  EXPECT_EQ(json["audio"], "espeak-ng");
}

// Many clients at once get what one client alone gets: the module is
// entered by one request at a time.
TEST_F(ServeTest, ParallelClientsGetTheSerialAnswers) {
  constexpr int kClients = 8;
  constexpr int kRequests = 500;
  const std::vector<std::string> bodies = {
      Body("notation", "2 3/4 + x^2"),
      Body("notation", "\\frac{1}{2} + \\sqrt{x}", true),
      Body("notation", "(a+b)^2 = a^2 + 2ab + b^2"),
      R"({"notation": "1234567", "digit_groups": true})",
      Body("notation", "\\sin(x) \\cdot \\log_2 8"),
      Body("notation", "x + \\frac{1}"),
      Body("notation", "\\sqrt[3]{27} - 0,5"),
      R"({"notation": 1})",
  };
  std::vector<std::pair<int, std::string> > serial;
  for (const std::string& body : bodies) {
    httplib::Result answer = Post("/api/read", body);
    ASSERT_TRUE(answer);
    serial.emplace_back(answer->status, answer->body);
  }

  std::atomic<int> wrong{0};
  std::atomic<int> failed{0};
  auto start = std::chrono::steady_clock::now();
  std::vector<std::thread> clients;
  for (int c = 0; c < kClients; ++c) {
    clients.emplace_back([&, c] {
      httplib::Client client = Client();
      client.set_keep_alive(true);
      for (int i = 0; i < kRequests; ++i) {
        std::size_t which = (i * 5 + c * 3) % bodies.size();
        httplib::Result answer =
            client.Post("/api/read", bodies[which], "application/json");
        if (!answer) {
          ++failed;
        } else if (answer->status != serial[which].first ||
                   answer->body != serial[which].second) {
          ++wrong;
        }
      }
    });
  }
  for (std::thread& client : clients) client.join();
  double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
          .count();
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(wrong, 0);
  int total = kClients * kRequests;
  std::printf(
      "serve load: %d clients x %d requests = %d in %.2f s: %.0f "
      "requests/second, %d failed, %d differed\n",
      kClients, kRequests, total, seconds, total / seconds, failed.load(),
      wrong.load());
  RecordProperty("requests_per_second", static_cast<int>(total / seconds));

  httplib::Result health = Client().Get("/api/health");
  ASSERT_TRUE(health);
  EXPECT_EQ(health->status, 200);
}

// With --bank the page hears what `speak --bank DIR` plays: the same
// samples, the same fragment times.
TEST(ServeBankTest, AudioIsTheBanksPlayback) {
  fs::path bank = fs::temp_directory_path() /
                  ("serve_test_bank_" + std::to_string(getpid()));
  fs::remove_all(bank);
  Outcome made = RunSpeak({"bank", "make", bank.string(), "--only",
                           "^(M_MN_C\\\\00[23]_p|M_MN_O\\\\004_1|"
                           "Znaki\\\\(pl|st)|Bukvi\\\\x_b)$"});
  ASSERT_EQ(made.status, 0) << made.err;
  const std::string formula = "2 3/4 + x^2";
  fs::path wav_file = bank / "played.wav";
  Outcome played = RunSpeak({"--bank", bank.string(), "--json", formula});
  ASSERT_EQ(played.status, 0) << played.err;
  Json playback = Json::parse(
      played.out.substr(played.out.rfind("{\"playback\"")))["playback"];
  Outcome written =
      RunSpeak({"--bank", bank.string(), "--wav", wav_file.string(), formula});
  ASSERT_EQ(written.status, 0) << written.err;
  std::string file_bytes;
  {
    FILE* in = std::fopen(wav_file.c_str(), "rb");
    ASSERT_NE(in, nullptr);
    char chunk[4096];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof(chunk), in)) > 0) {
      file_bytes.append(chunk, got);
    }
    std::fclose(in);
  }

  ServeProcess server({"--port", "0", "--bank", bank.string()});
  ASSERT_GT(server.port(), 0) << server.first_line();
  httplib::Client client("127.0.0.1", server.port());
  httplib::Result health = client.Get("/api/health");
  ASSERT_TRUE(health);
  EXPECT_EQ(Json::parse(health->body)["audio"], "bank");
  httplib::Result answer =
      client.Post("/api/audio", Body("notation", formula), "application/json");
  ASSERT_TRUE(answer);
  ASSERT_EQ(answer->status, 200) << answer->body;
  Wav heard = ReadWav(answer->body);
  Wav expected = ReadWav(file_bytes);
  EXPECT_EQ(heard.rate, playback["rate"]);
  EXPECT_EQ(heard.data.size() / 2, playback["frames"].get<std::size_t>());
  EXPECT_TRUE(heard.data == expected.data) << "the samples differ";
  Json times = Json::parse(answer->get_header_value("X-Fragment-Times"));
  ASSERT_EQ(times.size(), playback["segments"].size());
  for (std::size_t i = 0; i < times.size(); ++i) {
    EXPECT_NEAR(times[i][0].get<double>(),
                playback["segments"][i]["start"].get<double>(), 0.0005);
    EXPECT_NEAR(times[i][1].get<double>(),
                playback["segments"][i]["duration"].get<double>(), 0.0005);
  }

  // A fragment the bank has no sound for: nothing is played, and why.
  httplib::Result missing =
      client.Post("/api/audio", Body("notation", "y"), "application/json");
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->status, 500);
  EXPECT_NE(missing->body.find("Bukvi\\\\y_b"), std::string::npos)
      << missing->body;
  EXPECT_EQ(server.Stop(), 0);
  fs::remove_all(bank);
}

TEST(ServeCommandTest, RefusesWhatItCannotServe) {
  ServeProcess first({"--port", "0"});
  ASSERT_GT(first.port(), 0);
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{"serve", "--port", std::to_string(first.port())},
       1,
       "speak: cannot listen on 127.0.0.1 port"},
      {{"serve", "--port", "70000"}, 2, "speak: --port"},
      {{"serve", "--bank", "/no/such/folder"},
       2,
       "speak: --bank: /no/such/folder is not a folder"},
      {{"serve", "--module", "/no/such/module.so"}, 2, "speak: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    Outcome run = RunSpeak(c.args);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err.rfind(c.message, 0), 0u) << run.err;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
  }
  EXPECT_EQ(first.Stop(), 0);
}

#endif

}  // namespace
}  // namespace dutch
