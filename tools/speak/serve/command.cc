#include "tools/speak/serve/command.h"

#include <memory>
#include <string>

#include "tools/speak/app.h"
#include "tools/speak/reading/command.h"

#if !defined(_WIN32)
#include <csignal>
#include <cstdio>
#include <filesystem>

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

serve::Server* running = nullptr;

// Ctrl+C and SIGTERM end the server's loop; requests under way finish.
void StopRunning(int) {
  if (running != nullptr) running->Stop();
}

int RunServe(const Options& options) {
  if (!options.bank.empty()) {
    std::error_code error;
    if (!std::filesystem::is_directory(options.bank, error)) {
      return Complain(kUsageError, options.bank + " is not a folder");
    }
    return Complain(kUsageError,
                    "--bank: playback from a sound bank is not available in "
                    "this build; without --bank the page plays espeak-ng");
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
  Print("speak: the preview page is at http://" + host + ":" +
        std::to_string(port) + "/ (Ctrl+C stops)\n");
  if (FinishOutput(kSuccess) != kSuccess) return kFailure;

  running = &server;
  struct sigaction stop = {};
  stop.sa_handler = StopRunning;
  sigaction(SIGINT, &stop, nullptr);
  sigaction(SIGTERM, &stop, nullptr);
  bool listened = server.Listen();
  running = nullptr;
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
