#include "tools/speak/serve/command.h"

#include <memory>
#include <string>

#include "tools/speak/app.h"
#include "tools/speak/bank/command.h"
#include "tools/speak/reading/command.h"

#if !defined(_WIN32)
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

#include "tools/speak/serve/server.h"
#endif

namespace dutch::speak {
namespace {

struct Options {
  std::string host = "127.0.0.1";
  int port = 8080;
  std::string bank;
  std::string module;
};

#if defined(_WIN32)

int RunServe(const Options&) {
  return Complain(kUsageError,
                  "serve is not available in the Windows build (use the "
                  "Linux build of speak)");
}

#else

int RunServe(const Options& options) {
  if (!options.bank.empty()) {
    if (int refused = bank::RefuseBank(options.bank); refused != kSuccess) {
      return refused;
    }
  }
  std::unique_ptr<host::Module> module = LoadModule(options.module);
  if (module == nullptr) return kUsageError;
  serve::ServeOptions serve_options;
  serve_options.host = options.host;
  serve_options.port = options.port;
  serve_options.bank = options.bank;
  serve::Server server(*module, serve_options);
  std::string error;
  int port = server.Bind(&error);
  if (port < 0) return Complain(kFailure, error);
  std::string host = options.host.find(':') != std::string::npos
                         ? "[" + options.host + "]"
                         : options.host;
  // Ctrl+C and SIGTERM stop the server; requests under way finish. The
  // signals are taken by a thread of their own, blocked everywhere else
  // from before the address is printed, so that whoever reads it may stop
  // the server at once: one that comes before the server runs waits.
  sigset_t stops;
  sigemptyset(&stops);
  sigaddset(&stops, SIGINT);
  sigaddset(&stops, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stops, nullptr);
  std::atomic<bool> done{false};
  std::thread watcher([&] {
    int signal = 0;
    sigwait(&stops, &signal);
    // A stop before the server has started listening does nothing.
    while (!done) {
      server.Stop();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  });
  Print("speak: the preview page is at http://" + host + ":" +
        std::to_string(port) + "/ (Ctrl+C stops)\n");
  bool printed = FinishOutput(kSuccess) == kSuccess;
  bool listened = printed && server.Listen();
  done = true;
  pthread_kill(watcher.native_handle(), SIGTERM);  // if no signal came
  watcher.join();
  if (!printed) return kFailure;
  if (!listened) return Complain(kFailure, "the server stopped with an error");
  std::fputs("speak: stopped\n", stderr);
  return kSuccess;
}

#endif

}  // namespace

void AddServeCommand(CLI::App& app, int* status) {
  auto options = std::make_shared<Options>();
  CLI::App* command = app.add_subcommand(
      "serve",
      "serve the preview page: type a formula, see its reading order, hear "
      "it (Linux build)");
  command
      ->add_option("--port", options->port,
                   "the port to listen on (default 8080; 0: any free port)")
      ->type_name("N")
      ->check(CLI::Range(0, 65535).description(""));
  command
      ->add_option("--host", options->host,
                   "the address to listen on (default 127.0.0.1: this "
                   "machine only)")
      ->type_name("ADDR");
  command
      ->add_option("--bank", options->bank,
                   "play from the sound bank in DIR (default: espeak-ng)")
      ->type_name("DIR");
  AddModuleOption(command, &options->module);
  command->callback([options, status] { *status = RunServe(*options); });
}

}  // namespace dutch::speak
