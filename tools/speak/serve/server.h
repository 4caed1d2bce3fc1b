// The preview server of `speak serve`: one page and a small JSON API over
// HTTP. The module is loaded once and entered by one request at a time;
// parsing, reports and sound are made in parallel.
#ifndef TOOLS_SPEAK_SERVE_SERVER_H_
#define TOOLS_SPEAK_SERVE_SERVER_H_

#include <memory>
#include <string>

#include "host/module.h"

namespace dutch::speak::serve {

// Request bodies longer than this are refused with 413.
inline constexpr std::size_t kMaxBody = 64 * 1024;

struct ServeOptions {
  std::string host = "127.0.0.1";
  int port = 8080;   // 0: any free port
  std::string bank;  // a bank folder to play from; empty: espeak-ng
};

class Server {
 public:
  // Serves readings through `module`, which must outlive the server.
  Server(host::Module& module, const ServeOptions& options);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Binds the address of the options. Returns the port (the one chosen
  // for port 0), or -1 with `*error` set.
  int Bind(std::string* error);
  // Answers requests until Stop() is called. False if it could not listen.
  bool Listen();
  void Stop();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace dutch::speak::serve

#endif  // TOOLS_SPEAK_SERVE_SERVER_H_
