#include "tools/speak/commands/serve.h"

#include <cstdio>
#include <memory>
#include <string>

#include "tools/speak/app.h"
#include "tools/speak/commands/bank.h"
#include "tools/speak/commands/read.h"
#include "tools/speak/serve/audio.h"
#include "tools/speak/serve/server.h"

namespace dutch::speak {
namespace {

struct Options {
  std::string host = "127.0.0.1";
  int port = 8080;
  std::string bank;
  std::string module;
  serve::ServeLimits limits;
};

int RunServe(const Options& options) {
  if (!options.bank.empty()) {
    if (int refused = bank::RefuseBank(options.bank); refused != kSuccess) {
      return refused;
    }
    if (!serve::PlaysBanks()) {
      return Complain(kUsageError,
                      "--bank: this speak serve was built without bank "
                      "playback");
    }
  }
  std::unique_ptr<host::Module> module = LoadModule(options.module);
  if (module == nullptr) return kUsageError;
  serve::ServeOptions serve_options;
  serve_options.host = options.host;
  serve_options.port = options.port;
  serve_options.bank = options.bank;
  serve_options.limits = options.limits;
  serve::Server server(*module, serve_options);
  std::string error;
  int port = server.Bind(&error);
  if (port < 0) return Complain(kFailure, error);
  std::string host = options.host.find(':') != std::string::npos
                         ? "[" + options.host + "]"
                         : options.host;
  // Ctrl+C and SIGTERM are taken from Bind() on, so that whoever reads the
  // address may stop the server at once.
  Print("speak: the preview page is at http://" + host + ":" +
        std::to_string(port) + "/ (Ctrl+C stops)\n");
  if (FinishOutput(kSuccess) != kSuccess) return kFailure;
  server.Run();
  std::fputs("speak: stopped\n", stderr);
  return kSuccess;
}

}  // namespace

void AddServeCommand(CLI::App& app, int* status) {
  auto options = std::make_shared<Options>();
  CLI::App* command = app.add_subcommand(
      "serve",
      "serve the preview page: type a formula, see its reading order, hear "
      "it");
  command
      ->add_option("--port", options->port,
                   "the port to listen on (default 8080; 0: any free port)")
      ->type_name("N")
      ->check(NumberIn(0, 65535, true));
  command
      ->add_option("--host", options->host,
                   "the address to listen on (default 127.0.0.1: this "
                   "machine only)")
      ->type_name("ADDR");
  command
      ->add_option("--bank", options->bank,
#if defined(_WIN32)
                   "play from the sound bank in DIR (without: no sound)")
#else
                   "play from the sound bank in DIR (default: espeak-ng)")
#endif
      ->type_name("DIR")
      ->check(NotEmpty());
  AddModuleOption(command, &options->module);
  // Bounds for tests, which cannot wait for the real ones; not listed.
  command->add_option("--max-connections", options->limits.connections)
      ->group("")
      ->check(NumberIn(1, 100000, true));
  command->add_option("--max-answering", options->limits.answering)
      ->group("")
      ->check(NumberIn(1, 100000, true));
  command->add_option("--max-per-address", options->limits.per_address)
      ->group("")
      ->check(NumberIn(1, 100000, true));
  command->add_option("--request-seconds", options->limits.request_seconds)
      ->group("")
      ->check(NumberIn(0.01, 3600));
  command
      ->add_option("--connection-seconds", options->limits.connection_seconds)
      ->group("")
      ->check(NumberIn(0.01, 86400));
  command->add_option("--write-seconds", options->limits.write_seconds)
      ->group("")
      ->check(NumberIn(0.01, 3600));
  command->callback([options, status] { *status = RunServe(*options); });
}

}  // namespace dutch::speak
