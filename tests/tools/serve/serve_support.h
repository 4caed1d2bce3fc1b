// What the tests of speak serve share, in both builds: the built speak run
// to its end or started as a server on a free loopback port, and an HTTP
// client (Boost.Beast) whose every wait has a deadline.
#ifndef TESTS_TOOLS_SERVE_SERVE_SUPPORT_H_
#define TESTS_TOOLS_SERVE_SERVE_SUPPORT_H_

#if defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#endif

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "host/module.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#endif

namespace dutch::serve_test {

namespace fs = std::filesystem;
namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;

inline fs::path SpeakProgram() {
  fs::path folder = fs::path(host::Module::DefaultPath()).parent_path();
#if defined(_WIN32)
  return folder / "speak.exe";
#else
  return folder / "speak";
#endif
}

inline std::string ReadWhole(const fs::path& path) {
  std::string bytes;
  FILE* in = std::fopen(path.string().c_str(), "rb");
  if (in == nullptr) return bytes;
  char chunk[4096];
  std::size_t got;
  while ((got = std::fread(chunk, 1, sizeof(chunk), in)) > 0) {
    bytes.append(chunk, got);
  }
  std::fclose(in);
  return bytes;
}

// A file name of this process's own in the temporary folder.
inline fs::path TempPath(const std::string& stem) {
  static int counter = 0;
#if defined(_WIN32)
  unsigned long pid = GetCurrentProcessId();
#else
  long pid = getpid();
#endif
  return fs::temp_directory_path() /
         (stem + "_" + std::to_string(pid) + "_" + std::to_string(counter++));
}

#if defined(_WIN32)

inline std::wstring Wide(const std::string& text) {
  if (text.empty()) return {};
  int size = MultiByteToWideChar(CP_UTF8, 0, text.data(),
                                 static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(size, L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                      wide.data(), size);
  return wide;
}

// One argument as CommandLineToArgvW splits it back.
inline std::wstring Quoted(const std::wstring& arg) {
  std::wstring out = L"\"";
  std::size_t slashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++slashes;
      continue;
    }
    out.append(c == L'"' ? 2 * slashes + 1 : slashes, L'\\');
    slashes = 0;
    out += c;
  }
  out.append(2 * slashes, L'\\');
  return out + L"\"";
}

// Starts speak with `args`: its standard output into a pipe (returned in
// `*out`), its standard error into the file `err`.
inline HANDLE StartSpeak(const std::vector<std::string>& args, HANDLE* out,
                         const fs::path& err) {
  std::wstring command = Quoted(SpeakProgram().wstring());
  for (const std::string& arg : args) command += L" " + Quoted(Wide(arg));
  SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
  if (!CreatePipe(&read_end, &write_end, &inherit, 0)) return nullptr;
  SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
  HANDLE err_file =
      CreateFileW(err.wstring().c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                  &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  HANDLE in_file =
      CreateFileW(L"NUL", GENERIC_READ, 0, &inherit, OPEN_EXISTING, 0, nullptr);
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in_file;
  startup.hStdOutput = write_end;
  startup.hStdError = err_file;
  PROCESS_INFORMATION process = {};
  BOOL started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE,
                                0, nullptr, nullptr, &startup, &process);
  CloseHandle(write_end);
  CloseHandle(err_file);
  CloseHandle(in_file);
  if (!started) {
    CloseHandle(read_end);
    return nullptr;
  }
  CloseHandle(process.hThread);
  *out = read_end;
  return process.hProcess;
}

#endif

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs speak with `args` to its end, its output captured.
inline Outcome RunSpeak(const std::vector<std::string>& args) {
  fs::path err = TempPath("serve_test_err");
  Outcome run;
#if defined(_WIN32)
  HANDLE out = nullptr;
  HANDLE process = StartSpeak(args, &out, err);
  if (process == nullptr) return run;
  char chunk[4096];
  DWORD got = 0;
  while (ReadFile(out, chunk, sizeof(chunk), &got, nullptr) && got > 0) {
    run.out.append(chunk, got);
  }
  CloseHandle(out);
  WaitForSingleObject(process, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process, &code);
  CloseHandle(process);
  run.status = static_cast<int>(code);
#else
  std::string command = "'" + SpeakProgram().string() + "'";
  for (const std::string& arg : args) {
    command += " '";
    for (char c : arg) {
      command += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    command += "'";
  }
  command += " </dev/null 2>'" + err.string() + "'";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char chunk[4096];
  std::size_t got;
  while ((got = std::fread(chunk, 1, sizeof(chunk), pipe)) > 0) {
    run.out.append(chunk, got);
  }
  int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
  run.err = ReadWhole(err);
  std::error_code ignored;
  fs::remove(err, ignored);
  return run;
}

// `speak serve ARGS` as a child process, stopped when this is destroyed.
class ServeProcess {
 public:
  explicit ServeProcess(std::vector<std::string> args) {
    args.insert(args.begin(), "serve");
#if defined(_WIN32)
    HANDLE out = nullptr;
    process_ = StartSpeak(args, &out, err_path_);
    if (process_ == nullptr) return;
    char c;
    DWORD got = 0;
    while (ReadFile(out, &c, 1, &got, nullptr) && got == 1 && c != '\n') {
      first_line_ += c;
    }
    CloseHandle(out);
#else
    args.insert(args.begin(), SpeakProgram().string());
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    int out[2];
    if (pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, 2, err_path_.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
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
#endif
    // "... http://HOST:PORT/ ...".
    std::size_t at = first_line_.find("http://");
    std::size_t slash = first_line_.find('/', at + 7);
    std::size_t colon = first_line_.rfind(':', slash);
    if (at != std::string::npos && slash != std::string::npos &&
        colon != std::string::npos && colon > at + 7) {
      port_ = std::atoi(first_line_.c_str() + colon + 1);
    }
  }
  ~ServeProcess() {
    Stop();
    std::error_code ignored;
    fs::remove(err_path_, ignored);
  }
  ServeProcess(const ServeProcess&) = delete;
  ServeProcess& operator=(const ServeProcess&) = delete;

#if defined(_WIN32)
  // Ends the server. Under Wine a test cannot send Ctrl+C to it, so it is
  // terminated; 0 if it was still running.
  int Stop() {
    if (process_ == nullptr) return -1;
    DWORD code = 0;
    GetExitCodeProcess(process_, &code);
    int status = code == STILL_ACTIVE ? 0 : static_cast<int>(code);
    TerminateProcess(process_, 0);
    WaitForSingleObject(process_, INFINITE);
    CloseHandle(process_);
    process_ = nullptr;
    return status;
  }
#else
  // Ends the server with `signal` (Ctrl+C's by default); returns its exit
  // status.
  int Stop(int signal = SIGINT) {
    if (pid_ <= 0) return -1;
    kill(pid_, signal);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
#endif

  int port() const { return port_; }
  const std::string& first_line() const { return first_line_; }
#if !defined(_WIN32)
  // The most memory the server has held so far, in KiB (VmHWM).
  long PeakKib() const {
    std::string status = ReadWhole("/proc/" + std::to_string(pid_) + "/status");
    std::size_t at = status.find("VmHWM:");
    return at == std::string::npos ? -1 : std::atol(status.c_str() + at + 6);
  }
  // Waits (5 s at most) until the server has used no processor time for
  // 100 ms: what it was sent is done with, or waits on its clients.
  void AwaitIdle() const {
    const std::string stat = "/proc/" + std::to_string(pid_) + "/stat";
    auto ticks = [&] {
      std::string text = ReadWhole(stat);
      std::size_t at = text.rfind(')');
      // utime and stime: the 12th and 13th fields after the name.
      std::istringstream fields(at == std::string::npos ? ""
                                                        : text.substr(at + 2));
      std::string field;
      long total = 0;
      for (int i = 0; i < 13 && fields >> field; ++i) {
        if (i >= 11) total += std::atol(field.c_str());
      }
      return total;
    };
    long last = -1;
    for (int i = 0; i < 50; ++i) {
      long now = ticks();
      if (now == last) return;
      last = now;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
#endif
  // What it wrote on standard error so far.
  std::string err() const { return ReadWhole(err_path_); }

 private:
#if defined(_WIN32)
  HANDLE process_ = nullptr;
#else
  pid_t pid_ = -1;
#endif
  fs::path err_path_ = TempPath("serve_test_server_err");
  int port_ = 0;
  std::string first_line_;
};

// An HTTP answer; header names in lower case.
struct HttpAnswer {
  int status = 0;
  std::map<std::string, std::string> headers;
  std::string body;

  std::string header(const std::string& name) const {
    auto found = headers.find(name);
    return found == headers.end() ? std::string() : found->second;
  }
};

// One connection to the server on loopback. Every wait ends within the
// client's deadline: a server that does not answer fails the test, never
// hangs it.
class Client {
 public:
  explicit Client(int port, double seconds = 60,
                  std::string address = "127.0.0.1")
      : port_(port),
        seconds_(seconds),
        address_(std::move(address)),
        stream_(io_) {}

  // Connects from `source` (a loopback address of its own: the server
  // tells clients apart by address), with a receive buffer of about
  // `receive_bytes` (0: the system's), so that a client that stops reading
  // stalls the server's writes soon.
  bool Connect(const std::string& source, int receive_bytes = 0) {
    beast::error_code error;
    tcp::socket& socket = stream_.socket();
    socket.open(tcp::v4(), error);
    if (receive_bytes > 0) {
      socket.set_option(net::socket_base::receive_buffer_size(receive_bytes),
                        error);
    }
    if (!error) {
      socket.bind(tcp::endpoint(net::ip::make_address(source), 0), error);
    }
    return !error && Connect();
  }

  bool Connect() {
    beast::error_code error = Await([&](auto done) {
      stream_.async_connect(tcp::endpoint(net::ip::make_address(address_),
                                          static_cast<unsigned short>(port_)),
                            [done](beast::error_code error) { done(error); });
    });
    if (!error) stream_.socket().set_option(tcp::no_delay(true), error);
    return !error;
  }

  // Sends `bytes` as they are.
  bool Send(std::string_view bytes) {
    return !Await([&](auto done) {
      net::async_write(
          stream_, net::buffer(bytes.data(), bytes.size()),
          [done](beast::error_code error, std::size_t) { done(error); });
    });
  }

  // The next answer on this connection (to a HEAD request: its head);
  // none when the connection ended or the deadline passed first.
  std::optional<HttpAnswer> Receive(bool head_only = false) {
    http::response_parser<http::string_body> parser;
    parser.body_limit(1u << 30);
    parser.skip(head_only);
    beast::error_code error = Await([&](auto done) {
      http::async_read(
          stream_, buffer_, parser,
          [done](beast::error_code error, std::size_t) { done(error); });
    });
    if (error) return std::nullopt;
    HttpAnswer answer;
    answer.status = static_cast<int>(parser.get().result_int());
    for (const auto& field : parser.get()) {
      std::string name(field.name_string());
      for (char& c : name) c = static_cast<char>(std::tolower(c));
      answer.headers[name] = std::string(field.value());
    }
    answer.body = std::move(parser.get().body());
    return answer;
  }

  // A request with Host (and, with a body, Content-Type) as a browser
  // sends them, then `headers`; its answer.
  std::optional<HttpAnswer> Request(
      http::verb method, const std::string& target,
      const std::string& body = "",
      const std::vector<std::pair<std::string, std::string>>& headers = {}) {
    http::request<http::string_body> request(method, target, 11);
    request.set(http::field::host, "127.0.0.1:" + std::to_string(port_));
    if (method == http::verb::post) {
      request.set(http::field::content_type, "application/json");
    }
    for (const auto& [name, value] : headers) request.set(name, value);
    request.body() = body;
    request.prepare_payload();
    beast::error_code error = Await([&](auto done) {
      http::async_write(
          stream_, request,
          [done](beast::error_code error, std::size_t) { done(error); });
    });
    if (error) return std::nullopt;
    return Receive(method == http::verb::head);
  }

  // Whether the server ends the connection within `seconds` (what it sends
  // first is read and dropped).
  bool ClosedWithin(double seconds) {
    auto end = std::chrono::steady_clock::now() +
               std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                   std::chrono::duration<double>(seconds));
    char chunk[4096];
    for (;;) {
      bool timed_out = false;
      beast::error_code error = Await(
          [&](auto done) {
            stream_.async_read_some(
                net::buffer(chunk),
                [done](beast::error_code error, std::size_t) { done(error); });
          },
          end, &timed_out);
      if (timed_out) return false;
      if (error) return true;
    }
  }

 private:
  // Starts an operation with a completion `done(error)` and runs it to its
  // end or to the deadline (which closes the connection).
  template <typename Start>
  beast::error_code Await(
      Start start,
      std::optional<std::chrono::steady_clock::time_point> end = std::nullopt,
      bool* timed_out = nullptr) {
    beast::error_code result;
    bool finished = false;
    stream_.expires_at(end ? *end
                           : std::chrono::steady_clock::now() +
                                 std::chrono::duration_cast<
                                     std::chrono::steady_clock::duration>(
                                     std::chrono::duration<double>(seconds_)));
    start([&](beast::error_code error) {
      result = error;
      finished = true;
    });
    io_.restart();
    io_.run();
    if (!finished) result = net::error::timed_out;
    if (timed_out != nullptr) *timed_out = result == beast::error::timeout;
    return result;
  }

  int port_;
  double seconds_;
  std::string address_;
  net::io_context io_;
  beast::tcp_stream stream_;
  beast::flat_buffer buffer_;
};

// One request on a connection of its own.
inline std::optional<HttpAnswer> Fetch(
    int port, http::verb method, const std::string& target,
    const std::string& body = "",
    const std::vector<std::pair<std::string, std::string>>& headers = {}) {
  Client client(port);
  if (!client.Connect()) return std::nullopt;
  return client.Request(method, target, body, headers);
}

}  // namespace dutch::serve_test

#endif  // TESTS_TOOLS_SERVE_SERVE_SUPPORT_H_
