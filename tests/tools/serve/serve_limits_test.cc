// What speak serve holds against clients that are slow, idle, many or
// hostile: each test starts a real server on a free loopback port, with
// small bounds where the real ones would make the test wait.
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "gtest/gtest.h"
#include "host/utf8.h"
#include "nlohmann/json.hpp"
#include "tests/tools/serve/serve_support.h"
#include "tools/speak/serve/cache.h"

namespace dutch {
namespace {

using namespace serve_test;  // NOLINT: the tests' own helpers
using Json = nlohmann::ordered_json;
using http::verb;
using Clock = std::chrono::steady_clock;

struct Cost {
  std::size_t operator()(const std::string& value) { return value.size(); }
};

TEST(LruCacheTest, KeepsTheLatestUsedWithinItsCost) {
  speak::serve::LruCache<int, std::string, Cost> cache(10);
  cache.emplace(1, "aaaa");
  cache.emplace(2, "bbbb");
  ASSERT_NE(cache.find(1), cache.end());  // 1 is now the latest used
  cache.emplace(3, "cccc");               // 12 > 10: 2 goes
  EXPECT_EQ(cache.find(2), cache.end());
  EXPECT_EQ(cache.find(1)->second, "aaaa");
  EXPECT_EQ(cache.find(3)->second, "cccc");
  EXPECT_EQ(cache.cost(), 8u);
  // A key already there keeps its value.
  auto [kept, added] = cache.emplace(3, "dd");
  EXPECT_FALSE(added);
  EXPECT_EQ(kept->second, "cccc");
  // One value over the bound alone still stays, the others go.
  auto [big, fresh] = cache.emplace(4, std::string(20, 'e'));
  EXPECT_TRUE(fresh);
  EXPECT_EQ(big->first, 4);
  EXPECT_EQ(cache.size(), 1u);
  EXPECT_EQ(cache.cost(), 20u);
}

#if !defined(_WIN32)

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

std::string Health(int port) {
  return "GET /api/health HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
         "\r\n\r\n";
}

// Connections that send their request one byte at a time hold no thread,
// and each is closed when its request's time is up.
TEST(ServeLimitsTest, SlowClientsDoNotStarveIt) {
  ServeProcess server({"--port", "0", "--request-seconds", "1"});
  ASSERT_GT(server.port(), 0) << server.err();
  const std::string request = Health(server.port());
  std::vector<std::unique_ptr<Client>> slow;
  for (int i = 0; i < 14; ++i) {
    slow.push_back(std::make_unique<Client>(server.port(), 5));
    ASSERT_TRUE(slow.back()->Connect());
  }
  const auto start = Clock::now();
  for (std::size_t byte = 0; byte < 6; ++byte) {
    for (auto& client : slow) client->Send(request.substr(byte, 1));
    // Meanwhile another client is answered at once.
    std::optional<HttpAnswer> answer =
        Fetch(server.port(), verb::get, "/api/health");
    ASSERT_TRUE(answer) << "byte " << byte;
    EXPECT_EQ(answer->status, 200);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  for (auto& client : slow) EXPECT_TRUE(client->ClosedWithin(3));
  const double took = SecondsSince(start);
  EXPECT_GT(took, 0.9);  // not before the request's time was up
  EXPECT_LT(took, 5);
}

// A keep-alive connection that keeps asking is closed at the end of its
// life; the one after it is served.
TEST(ServeLimitsTest, ConnectionsHaveAnEnd) {
  ServeProcess server({"--port", "0", "--connection-seconds", "0.5"});
  ASSERT_GT(server.port(), 0) << server.err();
  Client client(server.port(), 5);
  ASSERT_TRUE(client.Connect());
  const auto start = Clock::now();
  int answered = 0;
  while (SecondsSince(start) < 3) {
    std::optional<HttpAnswer> answer = client.Request(verb::get, "/api/health");
    if (!answer) break;
    ++answered;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_GT(answered, 2);
  EXPECT_LT(SecondsSince(start), 2);
  std::optional<HttpAnswer> next =
      Fetch(server.port(), verb::get, "/api/health");
  ASSERT_TRUE(next);
  EXPECT_EQ(next->status, 200);
}

// Past the bound on connections, the one idle longest makes room.
TEST(ServeLimitsTest, IdleConnectionsDoNotStarveIt) {
  ServeProcess server({"--port", "0", "--max-connections", "8"});
  ASSERT_GT(server.port(), 0) << server.err();
  std::vector<std::unique_ptr<Client>> idle;
  for (int i = 0; i < 100; ++i) {
    idle.push_back(std::make_unique<Client>(server.port(), 5));
    ASSERT_TRUE(idle.back()->Connect());
  }
  const auto start = Clock::now();
  std::optional<HttpAnswer> answer =
      Fetch(server.port(), verb::get, "/api/health");
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 200);
  EXPECT_LT(SecondsSince(start), 2);
  // The first ones were closed; the last ones are still open and served.
  EXPECT_TRUE(idle.front()->ClosedWithin(1));
  std::optional<HttpAnswer> last =
      idle.back()->Request(verb::get, "/api/health");
  ASSERT_TRUE(last);
  EXPECT_EQ(last->status, 200);
}

// Ctrl+C and SIGTERM stop the server at once, whatever its clients do.
TEST(ServeLimitsTest, StopsAtOnceWithSlowClients) {
  for (int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    ServeProcess server({"--port", "0"});
    ASSERT_GT(server.port(), 0) << server.err();
    std::vector<std::unique_ptr<Client>> slow;
    for (int i = 0; i < 14; ++i) {
      slow.push_back(std::make_unique<Client>(server.port(), 5));
      ASSERT_TRUE(slow.back()->Connect());
      ASSERT_TRUE(slow.back()->Send("GET /api/health HTTP/1.1\r\nHo"));
    }
    const auto start = Clock::now();
    EXPECT_EQ(server.Stop(signal), 0);
    EXPECT_LT(SecondsSince(start), 5);  // not waiting for them (10 s each)
    EXPECT_NE(server.err().find("speak: stopped"), std::string::npos);
    for (auto& client : slow) EXPECT_TRUE(client->ClosedWithin(1));
  }
}

// Listening elsewhere (`--host`), the server answers to the names of where
// it listens and of where the client reached it, and to nothing else.
TEST(ServeLimitsTest, HostsFollowWhereItListens) {
  struct Case {
    std::string listen;
    std::string host;  // PORT is the server's port
    int status;
  };
  const std::vector<Case> cases = {
      {"0.0.0.0", "127.0.0.1:PORT", 200},  // the address reached
      {"0.0.0.0", "0.0.0.0:PORT", 200},
      {"0.0.0.0", "evil.example:PORT", 403},
      {"127.0.0.2", "127.0.0.2:PORT", 200},
      {"127.0.0.2", "localhost:PORT", 200},  // loopback
      {"localhost", "localhost:PORT", 200},
      {"localhost", "127.0.0.1:PORT", 200},
      {"localhost", "127.0.0.1.nip.io:PORT", 403},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.listen + " " + c.host);
    ServeProcess server({"--port", "0", "--host", c.listen});
    ASSERT_GT(server.port(), 0) << server.first_line() << server.err();
    std::string host = c.host;
    host.replace(host.find("PORT"), 4, std::to_string(server.port()));
    std::string address = c.listen == "127.0.0.2" ? "127.0.0.2" : "127.0.0.1";
    Client client(server.port(), 10, address);
    ASSERT_TRUE(client.Connect());
    ASSERT_TRUE(
        client.Send("GET /api/health HTTP/1.1\r\nHost: " + host + "\r\n\r\n"));
    std::optional<HttpAnswer> answer = client.Receive();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, c.status) << answer->body;
  }
}

// A request from an HTTP client as it is, byte for byte.
std::string RawRequest(int port, const std::string& head,
                       const std::string& body = "") {
  return head + "Host: 127.0.0.1:" + std::to_string(port) + "\r\n\r\n" + body;
}

std::string Chunked(const std::string& body) {
  std::string out;
  for (std::size_t at = 0; at < body.size(); at += 4096) {
    std::string part = body.substr(at, 4096);
    char size[16];
    std::snprintf(size, sizeof(size), "%zx\r\n", part.size());
    out += size + part + "\r\n";
  }
  return out + "0\r\n\r\n";
}

TEST(ServeLimitsTest, BodiesAndHeadersPastTheBoundsAreRefused) {
  ServeProcess server({"--port", "0"});
  ASSERT_GT(server.port(), 0) << server.err();
  const std::string small = R"({"notation": "x+1"})";
  const std::string mib =
      R"({"notation": "x+1")" + std::string(1024 * 1024, ' ') + "}";
  // 100 KB of gzip that would open to 100 MB: refused from its head.
  const std::string gzip_head("\x1f\x8b\x08\x00\x00\x00\x00\x00\x02\x03", 10);
  std::string many_fields;
  for (int i = 0; i < 100; ++i)
    many_fields += "X-" + std::to_string(i) + ": y\r\n";
  const std::string post = "POST /api/read HTTP/1.1\r\n";
  struct Case {
    std::string name;
    std::string request;
    int status;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"chunked", post + "Transfer-Encoding: chunked\r\n", 200, ""},
      {"chunked 1 MiB", post + "Transfer-Encoding: chunked\r\n", 413,
       "over 64 KiB"},
      {"gzip", post + "Content-Encoding: gzip\r\nContent-Length: 10\r\n", 415,
       "Content-Encoding"},
      {"gzip, chunked", post + "Transfer-Encoding: gzip, chunked\r\n", 415,
       "Transfer-Encoding"},
      {"101 fields", "GET /api/health HTTP/1.1\r\n" + many_fields, 431,
       "101 header fields"},
      {"a 20 KiB field",
       "GET /api/health HTTP/1.1\r\nX-Big: " + std::string(20 * 1024, 'a') +
           "\r\n",
       431, "header is over 16 KiB"},
      {"a 9 KiB address",
       "GET /?" + std::string(9 * 1024, 'a') + " HTTP/1.1\r\n", 414,
       "address is over 8 KiB"},
      {"a 20 KiB address",
       "GET /?" + std::string(20 * 1024, 'a') + " HTTP/1.1\r\n", 414,
       "address is too long"},
      {"not HTTP", "GET / HTTP/9\r\n", 400, "not well-formed"},
      {"100-continue",
       post + "Expect: 100-continue\r\nContent-Length: " +
           std::to_string(small.size()) + "\r\n",
       200, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string body;
    if (c.name == "chunked") body = Chunked(small);
    if (c.name == "chunked 1 MiB") body = Chunked(mib);
    if (c.name == "gzip") body = gzip_head;
    if (c.name == "gzip, chunked") body = Chunked(gzip_head);
    if (c.name == "100-continue") body = small;
    Client client(server.port(), 10);
    ASSERT_TRUE(client.Connect());
    std::string request = RawRequest(server.port(), c.request, body);
    if (c.name == "100-continue") {
      // The body follows the server's go-ahead.
      ASSERT_TRUE(client.Send(RawRequest(server.port(), c.request)));
      std::optional<HttpAnswer> go = client.Receive();
      ASSERT_TRUE(go);
      EXPECT_EQ(go->status, 100);
      request = body;
    }
    client.Send(request);  // the server may stop reading it part way
    std::optional<HttpAnswer> answer = client.Receive();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, c.status) << answer->body;
    EXPECT_NE(answer->body.find(c.message), std::string::npos) << answer->body;
  }
  // The server still answers.
  std::optional<HttpAnswer> health =
      Fetch(server.port(), verb::get, "/api/health");
  ASSERT_TRUE(health);
  EXPECT_EQ(health->status, 200);
}

// One request makes at most so much sound: judged from the reading, before
// any sound is made.
TEST(ServeLimitsTest, OversizedAudioIsRefusedWithTheBound) {
  ServeProcess server({"--port", "0"});
  ASSERT_GT(server.port(), 0) << server.err();
  struct Case {
    std::string formula;
    int read_status;  // 0: not asked (the sound's answer reads it too)
    int audio_status;
  };
  // 501 letters that all differ: espeak-ng would take most of a minute
  // to say them one by one.
  std::string distinct;
  for (char32_t c = U'\u4e00'; c < U'\u4e00' + 501; ++c) {
    host::AppendUtf8(c, &distinct);
  }
  const std::vector<Case> cases = {
      {std::string(5000, 'x'), 200, 413},
      {std::string(40000, '('), 0, 413},
      {std::string(501, 'x'), 200, 413},
      {distinct, 200, 413},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.formula.substr(0, 10) + " x" +
                 std::to_string(c.formula.size()));
    const std::string body = Json({{"notation", c.formula}}).dump();
    if (c.read_status != 0) {
      std::optional<HttpAnswer> read =
          Fetch(server.port(), verb::post, "/api/read", body);
      ASSERT_TRUE(read);
      EXPECT_EQ(read->status, c.read_status);
    }
    const auto start = Clock::now();
    std::optional<HttpAnswer> audio =
        Fetch(server.port(), verb::post, "/api/audio", body);
    ASSERT_TRUE(audio);
    EXPECT_EQ(audio->status, c.audio_status);
    EXPECT_NE(
        audio->body.find(
            "the reading has " +
            std::to_string(c.formula == distinct ? 501 : c.formula.size()) +
            " fragments; the sound of one request holds "
            "at most 500"),
        std::string::npos)
        << audio->body;
    if (c.formula == distinct) {
      // Refused before a sound was made (making them takes a minute).
      EXPECT_LT(SecondsSince(start), 15);
    }
  }
}

#endif

}  // namespace
}  // namespace dutch
