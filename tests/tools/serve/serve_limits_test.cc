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
      {"0.0.0.0", "localhost:PORT", 200},  // reached through loopback
      {"0.0.0.0", "[::1]:PORT", 200},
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

// Every part of a request at its bound and one byte past it: the head, its
// address and fields, the body with a length and in chunks, a chunk's
// line, the trailer and its fields; chunk extensions are refused, a second
// Origin is no way around the first, and a connection ends after its last
// request.
TEST(ServeLimitsTest, EveryPartOfARequestAtItsEdge) {
  ServeProcess server({"--port", "0"});
  ASSERT_GT(server.port(), 0) << server.err();
  const std::string host =
      "Host: 127.0.0.1:" + std::to_string(server.port()) + "\r\n";
  const std::string get = "GET /api/health HTTP/1.1\r\n" + host;
  const std::string chunked = "POST /api/read HTTP/1.1\r\n" + host +
                              "Transfer-Encoding: chunked\r\n\r\n";
  const std::string json = R"({"notation":"x"})";  // 16 bytes: chunk "10"
  // A head of `size` bytes, made up by one field.
  auto head_of = [&](std::size_t size) {
    const std::size_t rest = get.size() + std::string("X-Pad: \r\n\r\n").size();
    return get + "X-Pad: " + std::string(size - rest, 'a') + "\r\n\r\n";
  };
  auto fields = [](int count, const std::string& name) {
    std::string out;
    for (int i = 0; i < count; ++i) {
      out += name + std::to_string(i) + ": y\r\n";
    }
    return out;
  };
  // A body of `size` bytes: the formula "x" and spaces.
  auto body_of = [&](std::size_t size) {
    return json.substr(0, json.size() - 1) +
           std::string(size - json.size(), ' ') + "}";
  };
  auto with_length = [&](std::size_t size) {
    return "POST /api/read HTTP/1.1\r\n" + host +
           "Content-Length: " + std::to_string(size) + "\r\n\r\n" +
           body_of(size);
  };
  // What the trailer's bound holds: the CRLF that ends the last chunk's
  // data, the last chunk "0", the trailer's fields and the empty line.
  auto with_trailer = [&](std::size_t held) {
    const std::size_t rest = std::string("\r\n0\r\nX-T: \r\n\r\n").size();
    return chunked + "10\r\n" + json +
           "\r\n0\r\nX-T: " + std::string(held - rest, 'a') + "\r\n\r\n";
  };
  // A first chunk line of `size` bytes: its size spelled with zeros.
  auto with_chunk_line = [&](std::size_t size) {
    return chunked + std::string(size - 4, '0') + "10\r\n" + json +
           "\r\n0\r\n\r\n";
  };
  const std::string good_origin =
      "Origin: http://127.0.0.1:" + std::to_string(server.port()) + "\r\n";
  const std::string evil_origin = "Origin: http://evil.example\r\n";
  const std::size_t kHead = 16 * 1024;
  const std::size_t kBody = 64 * 1024;
  struct Case {
    std::string name;
    std::string request;
    int status;
  };
  const std::vector<Case> cases = {
      {"head at 16 KiB", head_of(kHead), 200},
      {"head past it", head_of(kHead + 1), 431},
      {"address at 8 KiB",
       "GET /api/health?" + std::string(8192 - 12, 'a') + " HTTP/1.1\r\n" +
           host + "\r\n",
       200},
      {"address past it",
       "GET /api/health?" + std::string(8193 - 12, 'a') + " HTTP/1.1\r\n" +
           host + "\r\n",
       414},
      {"100 fields", get + fields(99, "X-") + "\r\n", 200},
      {"101 fields", get + fields(100, "X-") + "\r\n", 431},
      {"body at 64 KiB", with_length(kBody), 200},
      {"body past it", with_length(kBody + 1), 413},
      {"chunked body at 64 KiB", chunked + Chunked(body_of(kBody)), 200},
      {"chunked body past it", chunked + Chunked(body_of(kBody + 1)), 413},
      {"trailer at 16 KiB", with_trailer(kHead), 200},
      {"trailer past it", with_trailer(kHead + 1), 431},
      {"trailer fields to 100",
       chunked + "10\r\n" + json + "\r\n0\r\n" + fields(98, "X-T") + "\r\n",
       200},
      {"trailer fields to 101",
       chunked + "10\r\n" + json + "\r\n0\r\n" + fields(99, "X-T") + "\r\n",
       431},
      {"chunk line at 16 KiB", with_chunk_line(kHead), 200},
      {"chunk line past it", with_chunk_line(kHead + 1), 431},
      {"chunk extension", chunked + "10;a=b\r\n" + json + "\r\n0\r\n\r\n", 400},
      {"chunk extension of 1 MiB",
       chunked + "10;a=" + std::string(1 << 20, 'b') + "\r\n" + json +
           "\r\n0\r\n\r\n",
       431},
      {"last chunk's extension", chunked + "10\r\n" + json + "\r\n0;a\r\n\r\n",
       400},
      {"own Origin", get + good_origin + "\r\n", 200},
      {"own Origin, then another", get + good_origin + evil_origin + "\r\n",
       403},
      {"another Origin, then own", get + evil_origin + good_origin + "\r\n",
       403},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Client client(server.port(), 10);
    ASSERT_TRUE(client.Connect());
    client.Send(c.request);  // the server may stop reading it part way
    std::optional<HttpAnswer> answer = client.Receive();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, c.status) << answer->body.substr(0, 200);
  }

  // 1000 requests on one connection, the last answered with its end.
  Client keep(server.port(), 10);
  ASSERT_TRUE(keep.Connect());
  std::string pipelined;
  for (int i = 0; i < 1001; ++i) pipelined += get + "\r\n";
  ASSERT_TRUE(keep.Send(pipelined));
  int answered = 0;
  std::string last_connection;
  while (std::optional<HttpAnswer> answer = keep.Receive()) {
    ++answered;
    last_connection = answer->header("connection");
  }
  EXPECT_EQ(answered, 1000);
  EXPECT_EQ(last_connection, "close");

  // An endless trailer and an endless chunk extension take none of the
  // server's memory: each is refused at the bound and the rest dropped.
  const long before = server.PeakKib();
  for (const std::string& start :
       {chunked + "10\r\n" + json + "\r\n0\r\nX-T: ", chunked + "10;a="}) {
    Client endless(server.port(), 10);
    ASSERT_TRUE(endless.Connect());
    ASSERT_TRUE(endless.Send(start));
    const std::string mib(1 << 20, 'a');
    for (int i = 0; i < 64 && endless.Send(mib); ++i) {
    }
  }
  std::optional<HttpAnswer> health =
      Fetch(server.port(), verb::get, "/api/health");
  ASSERT_TRUE(health);
  EXPECT_EQ(health->status, 200);
  EXPECT_LT(server.PeakKib() - before, 4096) << "KiB more at the peak";
}

// A client that asks for the page's script `count` times at once and then
// reads nothing; connected from `source`. Its answers fill its small
// receive buffer and the server's send buffer, and the server's write
// then waits.
std::unique_ptr<Client> NonReader(int port, const std::string& source,
                                  int count) {
  auto client = std::make_unique<Client>(port, 10);
  if (!client->Connect(source, 4096)) return nullptr;
  std::string requests;
  for (int i = 0; i < count; ++i) {
    requests +=
        "GET /page.js HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
        "\r\n\r\n";
  }
  if (!client->Send(requests)) return nullptr;
  return client;
}

// Clients that stop reading hold the places of answers, not of readers:
// with every answer's place taken, a new request is still read and
// answered at once, and the answer held longest makes room for it. One
// client address holds at most so many connections.
TEST(ServeLimitsTest, ClientsThatStopReadingDoNotHoldIt) {
  ServeProcess server({"--port", "0"});
  ASSERT_GT(server.port(), 0) << server.err();
  const long before = server.PeakKib();
  std::vector<std::unique_ptr<Client>> stalled;
  for (int i = 1; i <= 64; ++i) {
    stalled.push_back(
        NonReader(server.port(), "127.0.1." + std::to_string(i), 200));
    ASSERT_NE(stalled.back(), nullptr) << i;
  }
  server.AwaitIdle();
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    const auto start = Clock::now();
    Client legitimate(server.port(), 1);
    ASSERT_TRUE(legitimate.Connect());
    std::optional<HttpAnswer> answer =
        legitimate.Request(verb::get, "/api/health");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200) << answer->body;
    EXPECT_LT(SecondsSince(start), 1);
  }
  // Not under AddressSanitizer, which keeps what is freed a while.
#if !defined(__SANITIZE_ADDRESS__)
  EXPECT_LT(server.PeakKib() - before, 8 * 1024) << "KiB more at the peak";
#else
  (void)before;
#endif
}

// An answer has the time its size takes at 64 KiB/s, and at least the
// bound (here 0.3 s): a client that reads nothing for longer loses the
// rest of its answers and its connection.
TEST(ServeLimitsTest, AnAnswerNotReadInItsTimeIsDropped) {
  ServeProcess server({"--port", "0", "--write-seconds", "0.3"});
  ASSERT_GT(server.port(), 0) << server.err();
  std::unique_ptr<Client> late = NonReader(server.port(), "127.0.0.1", 200);
  ASSERT_NE(late, nullptr);
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  // What it still gets before the end (the close may discard even that).
  const auto start = Clock::now();
  int answers = 0;
  while (late->Receive()) ++answers;
  EXPECT_LT(answers, 200);
  EXPECT_LT(SecondsSince(start), 2) << "not closed";
  // One that reads is given all of them.
  std::unique_ptr<Client> reader = NonReader(server.port(), "127.0.0.1", 200);
  ASSERT_NE(reader, nullptr);
  int read = 0;
  while (read < 200 && reader->Receive()) ++read;
  EXPECT_EQ(read, 200);
}

// At most 16 connections of one address: at the bound they all stand; past
// it the address's own idle one makes room, and when all of them are being
// answered the new one gets 503. Other addresses are not touched.
TEST(ServeLimitsTest, OneAddressHoldsAtMostSixteenConnections) {
  ServeProcess server({"--port", "0"});
  ASSERT_GT(server.port(), 0) << server.err();
  std::vector<std::unique_ptr<Client>> stalled;
  for (int i = 0; i < 16; ++i) {
    stalled.push_back(NonReader(server.port(), "127.0.2.1", 200));
    ASSERT_NE(stalled.back(), nullptr) << i;
  }
  server.AwaitIdle();
  Client past(server.port(), 5);
  ASSERT_TRUE(past.Connect("127.0.2.1"));
  std::optional<HttpAnswer> refused = past.Request(verb::get, "/api/health");
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 503);
  EXPECT_NE(refused->body.find("this client has 16 connections being answered"),
            std::string::npos)
      << refused->body;
  Client other(server.port(), 5);
  ASSERT_TRUE(other.Connect("127.0.2.2"));
  std::optional<HttpAnswer> answered = other.Request(verb::get, "/api/health");
  ASSERT_TRUE(answered);
  EXPECT_EQ(answered->status, 200);

  // Idle ones: the 16th stays, the 17th closes the one idle longest.
  std::vector<std::unique_ptr<Client>> idle;
  for (int i = 0; i < 17; ++i) {
    idle.push_back(std::make_unique<Client>(server.port(), 5));
    ASSERT_TRUE(idle.back()->Connect("127.0.2.3"));
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_TRUE(idle.front()->ClosedWithin(1));
  for (std::size_t i = 1; i < idle.size(); ++i) {
    std::optional<HttpAnswer> answer =
        idle[i]->Request(verb::get, "/api/health");
    ASSERT_TRUE(answer) << i;
    EXPECT_EQ(answer->status, 200) << i;
  }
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
