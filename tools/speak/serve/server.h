// The preview server of `speak serve`: one page and a small JSON API over
// HTTP. The module is loaded once and entered by one request at a time;
// parsing, reports and sound are made in parallel on worker threads, while
// one thread does all the network I/O, so that slow or idle clients hold
// no thread.
#ifndef TOOLS_SPEAK_SERVE_SERVER_H_
#define TOOLS_SPEAK_SERVE_SERVER_H_

#include <cstddef>
#include <memory>
#include <string>

#include "host/module.h"

namespace dutch::speak::serve {

// Request bodies longer than this are refused with 413, whether they come
// with a length or in chunks.
inline constexpr std::size_t kMaxBody = 64 * 1024;

// What one client may take of the server.
struct ServeLimits {
  // Connections waiting for (or reading) a request. A new one past the
  // bound closes the one that has waited longest for its request.
  std::size_t connections = 64;
  // Connections whose answer is being made or written, counted apart: a
  // client that stops reading holds one of these, never a reader's place.
  // A request that would pass the bound closes the answer under way the
  // longest.
  std::size_t answering = 64;
  // Connections of one client address, whatever they are doing; past it
  // the address's own connection that has waited longest makes room, and
  // when all of them are being answered the new one gets 503.
  std::size_t per_address = 16;
  // A request, from when the connection is ready for it to its last byte
  // (a keep-alive connection idle this long is closed).
  double request_seconds = 10;
  // The whole life of a connection: past it, no further request is read.
  double connection_seconds = 300;
  // Writing one answer: at least this long, and longer for a large answer,
  // as it would take at the rate below.
  double write_seconds = 10;
  double write_bytes_per_second = 64 * 1024;
  // The request line and header fields together, and the fields' count
  // (with those of a chunked body's trailer). A chunk's line and the
  // trailer are each held to the same size.
  std::size_t header_bytes = 16 * 1024;
  std::size_t header_fields = 100;
  std::size_t target_bytes = 8 * 1024;
  // Requests answered on one keep-alive connection.
  int requests_per_connection = 1000;
  // The sound of one /api/audio request.
  std::size_t audio_fragments = 500;
  double audio_seconds = 300;
};

struct ServeOptions {
  std::string host = "127.0.0.1";
  int port = 8080;   // 0: any free port
  std::string bank;  // a bank folder to play from; empty: espeak-ng
  ServeLimits limits;
};

class Server {
 public:
  // Serves readings through `module`, which must outlive the server.
  Server(host::Module& module, const ServeOptions& options);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Binds the address of the options and starts taking SIGINT and SIGTERM
  // (Ctrl+C). Returns the port (the one chosen for port 0), or -1 with
  // `*error` set.
  int Bind(std::string* error);
  // Answers requests until a signal or Stop(); connections still open then
  // are closed, whatever their clients are doing.
  void Run();
  // Ends Run() soon; safe from any thread.
  void Stop();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace dutch::speak::serve

#endif  // TOOLS_SPEAK_SERVE_SERVER_H_
