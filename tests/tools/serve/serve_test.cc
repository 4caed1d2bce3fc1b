// speak serve through a real HTTP client: the built speak is started on a
// free loopback port, as a user starts it, and asked what the page asks.
// The same tests run against speak.exe under Wine.
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <thread>

#include "gtest/gtest.h"
#include "host/utf8.h"
#include "nlohmann/json.hpp"
#include "tests/tools/serve/serve_support.h"
#include "tools/speak/bank/names.h"

namespace dutch {
namespace {

using namespace serve_test;  // NOLINT: the tests' own helpers
using Json = nlohmann::ordered_json;
using http::verb;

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
    ASSERT_GT(server_->port(), 0) << server_->first_line() << server_->err();
    std::optional<HttpAnswer> health = Get("/api/health");
    ASSERT_TRUE(health);
    health_ = Json::parse(health->body);
  }
  static void TearDownTestSuite() {
    EXPECT_EQ(server_->Stop(), 0);
    delete server_;
    server_ = nullptr;
  }

  static std::optional<HttpAnswer> Post(const std::string& path,
                                        const std::string& body) {
    return Fetch(server_->port(), verb::post, path, body);
  }
  static std::optional<HttpAnswer> Get(const std::string& path) {
    return Fetch(server_->port(), verb::get, path);
  }
  static bool HasMathml() { return health_["mathml"] == true; }

  static ServeProcess* server_;
  static Json health_;
};

ServeProcess* ServeTest::server_ = nullptr;
Json ServeTest::health_;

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
      std::optional<HttpAnswer> answer =
          Post("/api/read", Body("notation", formula, gloss));
      ASSERT_TRUE(answer);
      EXPECT_EQ(answer->status, 200);
      EXPECT_EQ(answer->header("content-type"),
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
    bool mathml = false;  // needs MathML input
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
      {R"({"notation": "x", "lang": "de"})", 400, "\"lang\" must be", 0},
      {R"({"notation": "x", "lang": 1})", 400, "\"lang\" must be", 0},
      // In the language asked for, with the fix.
      {R"({"notation": "1+\\alpah", "lang": "nl"})", 422,
       "\\alpah is geen bekend commando — bedoelt u \\alpha (α)?", 3},
      {R"({"notation": "x ∈ 0, 3]", "lang": "en"})", 422,
       "\"]\" closes nothing — type \"[\" before it", 9},
      {Body("notation", "x^{2"), 422, "never closed", 2},
      {Body("notation", "x + \\frac{1}"), 422, "\\frac needs", 13},
      {Body("notation", nested), 422, "nested deeper than 1000", 1001},
      {Body("mathml", "<math><mi>x</mi><mo>+</mo>\n  <mn>1</mi></math>"), 422,
       "not well-formed XML", 10, true},
      {Body("mathml", "<math><mi>x</mi>"), 422, "not well-formed XML", 16,
       true},
      {R"({"mathml": "<math><mfrac><mn>1</mn></mfrac></math>", "lang": "nl"})",
       422, "<mfrac> heeft 2 kinderen nodig (teller, noemer), maar heeft er 1",
       7, true},
  };
  for (const Case& c : cases) {
    if (c.mathml && !HasMathml()) continue;
    SCOPED_TRACE(c.body.substr(0, 60));
    std::optional<HttpAnswer> answer = Post("/api/read", c.body);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, c.status);
    Json json = Json::parse(answer->body);
    EXPECT_NE(json["error"]["message"].get<std::string>().find(c.message),
              std::string::npos)
        << json.dump();
    if (c.column > 0) {
      EXPECT_EQ(json["error"]["column"], c.column);
      // An error names its message for programs of any language.
      EXPECT_TRUE(json["error"]["key"].is_string()) << json.dump();
    } else {
      EXPECT_FALSE(json["error"].contains("column"));
    }
    // The sound of a formula that cannot be read is refused alike.
    std::optional<HttpAnswer> audio = Post("/api/audio", c.body);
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
  std::optional<HttpAnswer> taken = Post("/api/read", fits);
  ASSERT_TRUE(taken);
  EXPECT_EQ(taken->status, 200);

  for (const char* path : {"/api/read", "/api/audio"}) {
    std::optional<HttpAnswer> over = Post(path, " " + fits);
    ASSERT_TRUE(over) << path;
    EXPECT_EQ(over->status, 413) << path;
    EXPECT_NE(over->body.find("over 64 KiB"), std::string::npos) << over->body;
  }
}

// MathML in: the reading of `speak --mathml --json`. Every answer shows the
// formula as MathML whose elements carry the places of the texts.
TEST_F(ServeTest, MathmlInAndOut) {
  if (!HasMathml()) GTEST_SKIP() << "this build reads no MathML";
  const std::string formula = "2 3/4 + (x^2)";
  Outcome printed = RunSpeak({"--print-mathml", formula});
  ASSERT_EQ(printed.status, 0) << printed.err;
  std::string mathml = printed.out.substr(0, printed.out.find_first_of("\r\n"));
  Outcome cli = RunSpeak({"--mathml", "--json", mathml});
  ASSERT_EQ(cli.status, 0) << cli.err;
  std::optional<HttpAnswer> answer = Post("/api/read", Body("mathml", mathml));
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
  std::optional<HttpAnswer> bad =
      Post("/api/read",
           Body("mathml", "<math><mi>x</mi><mo>+</mo>\n  <mn>1</mi></math>"));
  ASSERT_TRUE(bad);
  EXPECT_EQ(bad->status, 422);
  EXPECT_EQ(Json::parse(bad->body)["error"]["line"], 2);

  // MathML read by its evident meaning carries its warnings as the CLI's
  // do, in the language asked for.
  const std::string lenient = "<math><mi>y</mi><msup><mi>x</mi></msup></math>";
  Outcome warned = RunSpeak({"--mathml", "--json", lenient});
  ASSERT_EQ(warned.status, 0) << warned.err;
  for (const char* lang : {"en", "nl"}) {
    Json body = {{"mathml", lenient}, {"lang", lang}};
    std::optional<HttpAnswer> read = Post("/api/read", body.dump());
    ASSERT_TRUE(read);
    ASSERT_EQ(read->status, 200) << read->body;
    Json warnings = Json::parse(read->body)["warnings"];
    Json expected = Json::parse(warned.out)["warnings"];
    ASSERT_EQ(warnings.size(), 1u) << read->body;
    if (std::string(lang) == "nl") {
      expected[0]["message"] =
          "<msup> bevat alleen het grondtal: gelezen als het grondtal zonder "
          "index of exponent";
    }
    EXPECT_EQ(warnings, expected) << lang;
  }

  // The same formula in the notation is shown the same way.
  std::optional<HttpAnswer> notation =
      Post("/api/read", Body("notation", formula));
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
  if (health_["audio"].is_null()) {
    // The Windows build without a bank: the reading, and why no sound.
    std::optional<HttpAnswer> answer =
        Post("/api/audio", Body("notation", "2 3/4 + x^2"));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 501);
    EXPECT_NE(answer->body.find("--bank DIR"), std::string::npos)
        << answer->body;
    return;
  }
  std::optional<HttpAnswer> answer =
      Post("/api/audio", Body("notation", "2 3/4 + x^2"));
  ASSERT_TRUE(answer);
  ASSERT_EQ(answer->status, 200) << answer->body;
  EXPECT_EQ(answer->header("content-type"), "audio/wav");
  Wav wav = ReadWav(answer->body);
  ASSERT_GT(wav.rate, 0);
  double seconds = wav.seconds();
  Json times = Json::parse(answer->header("x-fragment-times"));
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
  std::optional<HttpAnswer> page = Get("/");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_EQ(page->header("content-type"), "text/html; charset=utf-8");
  EXPECT_NE(page->header("content-security-policy").find("script-src 'self'"),
            std::string::npos);
  EXPECT_EQ(page->header("x-content-type-options"), "nosniff");
  EXPECT_NE(page->body.find("<script src=\"/page.js\""), std::string::npos);
  for (const char* file : {"/page.js", "/page.css"}) {
    std::optional<HttpAnswer> part = Get(file);
    ASSERT_TRUE(part);
    EXPECT_EQ(part->status, 200) << file;
    EXPECT_GT(part->body.size(), 1000u) << file;
  }
  std::optional<HttpAnswer> head = Fetch(server_->port(), verb::head, "/");
  ASSERT_TRUE(head);
  EXPECT_EQ(head->status, 200);
  EXPECT_EQ(head->header("content-length"), std::to_string(page->body.size()));
  std::optional<HttpAnswer> missing = Get("/etc/passwd");
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->status, 404);
  std::optional<HttpAnswer> wrong_method = Get("/api/read");
  ASSERT_TRUE(wrong_method);
  EXPECT_EQ(wrong_method->status, 405);
  std::optional<HttpAnswer> health = Get("/api/health");
  ASSERT_TRUE(health);
  Json json = Json::parse(health->body);
  EXPECT_EQ(json["status"], "ok");
#if defined(_WIN32)
  EXPECT_EQ(json["audio"], nullptr);  // sound needs a bank here
#else
  EXPECT_EQ(json["audio"], "espeak-ng");
  EXPECT_EQ(json["mathml"], true);
#endif
}

// A request from anywhere but this server's own page is refused: a foreign
// name (DNS rebinding) or a foreign page's post.
TEST_F(ServeTest, ForeignHostsAndOriginsAreRefused) {
  const std::string port = std::to_string(server_->port());
  struct Case {
    std::string name;   // a header field
    std::string value;  // its value; Host is 127.0.0.1:PORT unless named
    int status;
  };
  const std::vector<Case> cases = {
      {"Host", "evil.example", 403},
      {"Host", "evil.example:" + port, 403},
      {"Host", "127.0.0.1:1", 403},
      {"Host", "127.0.0.1", 403},
      {"Host", "localhost:" + port, 200},
      {"Host", "LOCALHOST:" + port, 200},
      {"Origin", "http://evil.example", 403},
      {"Origin", "http://evil.example:" + port, 403},
      {"Origin", "null", 403},
      {"Origin", "https://127.0.0.1:" + port, 403},
      {"Origin", "http://127.0.0.1:" + port, 200},
      {"Origin", "http://localhost:" + port, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + ": " + c.value);
    for (const char* path : {"/api/read", "/api/audio"}) {
      if (c.status == 200 && std::string(path) == "/api/audio") continue;
      std::optional<HttpAnswer> answer =
          Fetch(server_->port(), verb::post, path, Body("notation", "x+1"),
                {{c.name, c.value}, {"Content-Type", "text/plain"}});
      ASSERT_TRUE(answer);
      EXPECT_EQ(answer->status, c.status) << answer->body;
      if (c.status == 403) {
        EXPECT_NE(answer->body.find("\"error\""), std::string::npos);
      }
    }
  }
  // A request with no Host at all.
  Client client(server_->port(), 10);
  ASSERT_TRUE(client.Connect());
  ASSERT_TRUE(client.Send("GET /api/health HTTP/1.0\r\n\r\n"));
  std::optional<HttpAnswer> bare = client.Receive();
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->status, 403);
}

// Many clients at once get what one client alone gets: the module is
// entered by one request at a time.
TEST_F(ServeTest, ParallelClientsGetTheSerialAnswers) {
  constexpr int kClients = 8;
#if defined(_WIN32)
  constexpr int kRequests = 100;
#else
  constexpr int kRequests = 500;
#endif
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
  std::vector<std::pair<int, std::string>> serial;
  for (const std::string& body : bodies) {
    std::optional<HttpAnswer> answer = Post("/api/read", body);
    ASSERT_TRUE(answer);
    serial.emplace_back(answer->status, answer->body);
  }

  std::atomic<int> wrong{0};
  std::atomic<int> failed{0};
  auto start = std::chrono::steady_clock::now();
  std::vector<std::thread> clients;
  for (int c = 0; c < kClients; ++c) {
    clients.emplace_back([&, c] {
      Client client(server_->port());  // one keep-alive connection
      if (!client.Connect()) {
        failed += kRequests;
        return;
      }
      for (int i = 0; i < kRequests; ++i) {
        std::size_t which = (i * 5 + c * 3) % bodies.size();
        std::optional<HttpAnswer> answer =
            client.Request(verb::post, "/api/read", bodies[which]);
        if (!answer) {
          ++failed;
          if (!client.Connect()) return;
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

  std::optional<HttpAnswer> health = Get("/api/health");
  ASSERT_TRUE(health);
  EXPECT_EQ(health->status, 200);
}

// 16-bit samples as the bytes of a WAV file's data.
std::string SampleBytes(const std::vector<int16_t>& samples) {
  std::string bytes;
  for (int16_t sample : samples) {
    bytes.push_back(static_cast<char>(sample & 0xFF));
    bytes.push_back(static_cast<char>((sample >> 8) & 0xFF));
  }
  return bytes;
}

// A mono 16-bit PCM WAV file of `samples` at `rate`.
std::string WavFile(const std::vector<int16_t>& samples, int rate) {
  auto u32 = [](uint32_t v) {
    return std::string{static_cast<char>(v), static_cast<char>(v >> 8),
                       static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
  };
  auto u16 = [](uint16_t v) {
    return std::string{static_cast<char>(v), static_cast<char>(v >> 8)};
  };
  std::string data = SampleBytes(samples);
  return "RIFF" + u32(static_cast<uint32_t>(36 + data.size())) + "WAVEfmt " +
         u32(16) + u16(1) + u16(1) + u32(rate) + u32(rate * 2) + u16(2) +
         u16(16) + "data" + u32(static_cast<uint32_t>(data.size())) + data;
}

// With --bank the answer is the bank's recordings, 40 ms apart, sample for
// sample: a bank of tones, one length and pitch per fragment, made here.
TEST(ServeBankTest, AudioIsTheBanksSamples) {
  const fs::path bank = TempPath("serve_test_tones");
  fs::create_directories(bank);
  Outcome plays = RunSpeak({"--bank", bank.string(), "x"});
  if (plays.err.find("not available") != std::string::npos) {
    fs::remove_all(bank);
    GTEST_SKIP() << "this build plays no bank: " << plays.err;
  }
  ServeProcess server({"--port", "0", "--bank", bank.string()});
  ASSERT_GT(server.port(), 0) << server.first_line() << server.err();
  const std::string formula = "2 3/4 + x^2";
  std::optional<HttpAnswer> read =
      Fetch(server.port(), verb::post, "/api/read", Body("notation", formula));
  ASSERT_TRUE(read);
  ASSERT_EQ(read->status, 200);
  std::vector<std::string> heard = Json::parse(read->body)["sequence"];
  ASSERT_EQ(heard.size(), 7u);

  constexpr int kRate = 22050;
  std::map<std::string, std::vector<int16_t>> tones;
  for (const std::string& name : heard) {
    if (tones.count(name) > 0) continue;
    const int k = static_cast<int>(tones.size()) + 1;
    std::vector<int16_t> samples(2000 + 300 * k);
    for (std::size_t i = 0; i < samples.size(); ++i) {
      samples[i] = static_cast<int16_t>(
          8000 * std::sin(2 * 3.14159265358979 * 110 * k * i / kRate));
    }
    speak::bank::SoundFile file = speak::bank::FileOf(host::FromUtf8(name));
    ASSERT_TRUE(file.ok()) << name;
    fs::path path = file.In(bank);
    fs::create_directories(path.parent_path());
    FILE* out = std::fopen(path.string().c_str(), "wb");
    ASSERT_NE(out, nullptr) << path;
    std::string bytes = WavFile(samples, kRate);
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
    tones[name] = std::move(samples);
  }
  std::vector<int16_t> expected;
  std::vector<std::pair<double, double>> expected_times;
  for (const std::string& name : heard) {
    if (!expected.empty()) expected.resize(expected.size() + kRate * 40 / 1000);
    expected_times.emplace_back(
        static_cast<double>(expected.size()) / kRate,
        static_cast<double>(tones[name].size()) / kRate);
    expected.insert(expected.end(), tones[name].begin(), tones[name].end());
  }

  std::optional<HttpAnswer> health =
      Fetch(server.port(), verb::get, "/api/health");
  ASSERT_TRUE(health);
  EXPECT_EQ(Json::parse(health->body)["audio"], "bank");
  std::optional<HttpAnswer> answer =
      Fetch(server.port(), verb::post, "/api/audio", Body("notation", formula));
  ASSERT_TRUE(answer);
  ASSERT_EQ(answer->status, 200) << answer->body;
  EXPECT_EQ(answer->header("x-sound-source"), "bank");
  Wav wav = ReadWav(answer->body);
  EXPECT_EQ(wav.rate, kRate);
  EXPECT_EQ(wav.channels, 1);
  EXPECT_EQ(wav.data.size(), expected.size() * 2);
  EXPECT_TRUE(wav.data == SampleBytes(expected)) << "the samples differ";
  Json times = Json::parse(answer->header("x-fragment-times"));
  ASSERT_EQ(times.size(), expected_times.size());
  for (std::size_t i = 0; i < times.size(); ++i) {
    EXPECT_NEAR(times[i][0].get<double>(), expected_times[i].first, 0.0005);
    EXPECT_NEAR(times[i][1].get<double>(), expected_times[i].second, 0.0005);
  }

  // A fragment the bank has no sound for: nothing is played, and why.
  std::optional<HttpAnswer> missing =
      Fetch(server.port(), verb::post, "/api/audio", Body("notation", "y"));
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->status, 500);
  EXPECT_NE(missing->body.find("Bukvi\\\\y_b"), std::string::npos)
      << missing->body;
  // In Dutch, with the words a teacher knows the fragment by and the fix;
  // a fragment whose own name can be no file is looked for under its
  // delivery name.
  std::optional<HttpAnswer> dutch =
      Fetch(server.port(), verb::post, "/api/audio",
            R"({"notation": "y \\left| x \\right|", "lang": "nl"})");
  ASSERT_TRUE(dutch);
  EXPECT_EQ(dutch->status, 500);
  Json problem = Json::parse(dutch->body)["error"];
  EXPECT_EQ(problem["key"], "sound.missing");
  EXPECT_EQ(problem["message"],
            "geen geluid voor 2 van de fragmenten: Bukvi\\y_b (\"i-grec\") "
            "heeft geen opname (Bukvi/y_b.wav staat niet in de klankbank); "
            "Bukvi\\|_b (\"verticale streep\") heeft geen opname "
            "(Bukvi/U+007C_b.wav staat niet in de klankbank) — neem die op, "
            "of maak voorlopige geluiden met speak bank make");
  EXPECT_EQ(server.Stop(), 0);
  fs::remove_all(bank);
}

#if !defined(_WIN32)
// With --bank the page hears what `speak --bank DIR` plays: the same
// samples, the same fragment times, from a bank that `bank make` made.
TEST(ServeBankTest, AudioIsWhatSpeakBankPlays) {
  fs::path bank = TempPath("serve_test_bank");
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
  std::string file_bytes = ReadWhole(wav_file);

  ServeProcess server({"--port", "0", "--bank", bank.string()});
  ASSERT_GT(server.port(), 0) << server.first_line();
  // The page's footer says what it plays: here the manifest's six
  // placeholders, no recordings.
  std::optional<HttpAnswer> health =
      Fetch(server.port(), verb::get, "/api/health", "");
  ASSERT_TRUE(health);
  EXPECT_EQ(Json::parse(health->body)["bank"],
            Json::parse(R"({"recordings": 0, "placeholders": 6})"));
  std::optional<HttpAnswer> answer =
      Fetch(server.port(), verb::post, "/api/audio", Body("notation", formula));
  ASSERT_TRUE(answer);
  ASSERT_EQ(answer->status, 200) << answer->body;
  Wav heard = ReadWav(answer->body);
  Wav expected = ReadWav(file_bytes);
  EXPECT_EQ(heard.rate, playback["rate"]);
  EXPECT_EQ(heard.data.size() / 2, playback["frames"].get<std::size_t>());
  EXPECT_TRUE(heard.data == expected.data) << "the samples differ";
  Json times = Json::parse(answer->header("x-fragment-times"));
  ASSERT_EQ(times.size(), playback["segments"].size());
  for (std::size_t i = 0; i < times.size(); ++i) {
    EXPECT_NEAR(times[i][0].get<double>(),
                playback["segments"][i]["start"].get<double>(), 0.0005);
    EXPECT_NEAR(times[i][1].get<double>(),
                playback["segments"][i]["duration"].get<double>(), 0.0005);
  }
  EXPECT_EQ(server.Stop(), 0);
  fs::remove_all(bank);
}
#endif

// The 300 s bound of a sound is judged from the bank's file headers
// before any sound is read: at the bound the sound is made, past it 413,
// and 16 requests at once for a take of six minutes are all refused at
// once (each would otherwise read and hold 16 MB).
TEST(ServeBankTest, TheLengthBoundIsJudgedFromTheHeaders) {
  const fs::path bank = TempPath("serve_test_long");
  fs::remove_all(bank);
  Outcome plays = RunSpeak({"--bank", bank.string(), "x"});
  if (plays.err.find("not available") != std::string::npos) {
    GTEST_SKIP() << "this build plays no bank: " << plays.err;
  }
  constexpr int kRate = 22050;
  auto put = [&](const char* folder, const char* file, int64_t frames) {
    fs::create_directories(bank / folder);
    std::string bytes = WavFile(
        std::vector<int16_t>(static_cast<std::size_t>(frames), 1000), kRate);
    FILE* out = std::fopen((bank / folder / file).string().c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
  };
  // "x+x+x" is x, plus, x, plus, x: five takes and four gaps of 882 frames;
  // each take of 60 s less the gaps' share lasts 300 s exactly in all.
  int64_t at_bound = (300 * kRate - 4 * 882) / 5;
  put("Bukvi", "x_b.wav", at_bound);
  put("Znaki", "pl.wav", at_bound);
  ServeProcess server({"--port", "0", "--bank", bank.string()});
  ASSERT_GT(server.port(), 0) << server.first_line() << server.err();
  std::optional<HttpAnswer> fits =
      Fetch(server.port(), verb::post, "/api/audio", Body("notation", "x+x+x"));
  ASSERT_TRUE(fits);
  EXPECT_EQ(fits->status, 200) << fits->body;
  put("Bukvi", "x_b.wav", at_bound + 1);
  std::optional<HttpAnswer> over =
      Fetch(server.port(), verb::post, "/api/audio", Body("notation", "x+x+x"));
  ASSERT_TRUE(over);
  EXPECT_EQ(over->status, 413);
  EXPECT_NE(over->body.find("the sound would last 300.001 s; the sound of one "
                            "request lasts at most 300 s"),
            std::string::npos)
      << over->body;

  put("Bukvi", "x_b.wav", 360 * kRate);
  std::vector<std::thread> clients;
  std::atomic<int> refused{0};
  for (int i = 0; i < 16; ++i) {
    clients.emplace_back([&] {
      std::optional<HttpAnswer> answer =
          Fetch(server.port(), verb::post, "/api/audio", Body("notation", "x"));
      if (answer && answer->status == 413) ++refused;
    });
  }
  for (std::thread& client : clients) client.join();
  EXPECT_EQ(refused, 16);
  EXPECT_EQ(server.Stop(), 0);
  fs::remove_all(bank);
}

TEST(ServeCommandTest, RefusesWhatItCannotServe) {
  ServeProcess first({"--port", "0"});
  ASSERT_GT(first.port(), 0) << first.err();
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{"serve", "--port", std::to_string(first.port())},
       1,
       "speak: cannot listen on 127.0.0.1 port " +
           std::to_string(first.port()) + " (in use"},
      {{"serve", "--host", "192.0.2.1", "--port", "0"},
       1,
       "speak: cannot listen on 192.0.2.1"},
      {{"serve", "--port", "70000"}, 2, "speak: --port"},
      {{"serve", "--bank", "/no/such/folder"}, 2, "speak: --bank"},
      {{"serve", "--module", "/no/such/module.so"}, 2, "speak: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    Outcome run = RunSpeak(c.args);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err.rfind(c.message, 0), 0u) << run.err;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
  }
  // The first server still answers: the second did not take its port.
  std::optional<HttpAnswer> health =
      Fetch(first.port(), verb::get, "/api/health");
  ASSERT_TRUE(health);
  EXPECT_EQ(health->status, 200);
  EXPECT_EQ(first.Stop(), 0);
}

}  // namespace
}  // namespace dutch
