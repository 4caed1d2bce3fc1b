#include "tools/speak/serve/server.h"

#include <algorithm>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "host/utf8.h"
#include "tools/speak/bank/names.h"
#include "tools/speak/mathml/from_mathml.h"
#include "tools/speak/mathml/to_mathml.h"
#include "tools/speak/messages/messages.h"
#include "tools/speak/notation/notation.h"
#include "tools/speak/reading/glossary.h"
#include "tools/speak/reading/input.h"
#include "tools/speak/reading/reading.h"
#include "tools/speak/reading/report.h"
#include "tools/speak/serve/audio.h"

namespace dutch::speak::serve {

// The page's files, embedded at build time (page_data.cc).
extern const char kIndexHtml[];
extern const char kPageCss[];
extern const char kPageJs[];

namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;
using Clock = std::chrono::steady_clock;

// After a refusal the server stops writing and reads what the client still
// sends, so that the client sees the answer rather than a reset; this much
// of it, for this long at most.
constexpr std::size_t kMaxDrainBytes = 1024 * 1024;
constexpr auto kDrainTime = std::chrono::seconds(1);

Clock::duration Seconds(double seconds) {
  return std::chrono::duration_cast<Clock::duration>(
      std::chrono::duration<double>(seconds));
}

// --- The API: readings and their sound. ---

// A request of /api/read and /api/audio.
struct Request {
  std::string notation;
  std::string mathml;
  bool is_mathml = false;
  bool gloss = false;
  bool digit_groups = false;
  Language language = Language::kEnglish;  // of the messages
};

// What a request is answered with.
struct Answer {
  int status = 200;
  Json json;
  std::vector<std::u16string> heard;
  Language language = Language::kEnglish;
};

Json Problem(const std::string& message) {
  return {{"version", Version()}, {"error", {{"message", message}}}};
}

// A message of the table in `language`, with its key.
Json Problem(const Message& message, Language language) {
  return {{"version", Version()},
          {"error",
           {{"message", Render(message, language)}, {"key", message.key}}}};
}

// The request body as a Request: a JSON object of "notation" or "mathml"
// (a string) and the flags "gloss" and "digit_groups". False with
// `*message` for anything else.
bool ParseRequest(const std::string& body, Request* request,
                  std::string* message) {
  // The body is flat: deeper values are refused while parsing, before
  // anything is built of them.
  constexpr int kMaxJsonDepth = 2;
  Json json;
  try {
    json = Json::parse(body, [](int depth, Json::parse_event_t, Json&) {
      if (depth > kMaxJsonDepth) throw std::invalid_argument("too deep");
      return true;
    });
  } catch (const std::exception&) {
    *message =
        "the request body is not a JSON object of the form "
        "{\"notation\": \"...\"}";
    return false;
  }
  if (!json.is_object()) {
    *message = "the request body is not a JSON object";
    return false;
  }
  bool has_formula = false;
  for (const auto& [key, value] : json.items()) {
    if (key == "notation" || key == "mathml") {
      if (!value.is_string()) {
        *message = "\"" + key + "\" must be a string";
        return false;
      }
      if (has_formula) {
        *message = "give either \"notation\" or \"mathml\", not both";
        return false;
      }
      has_formula = true;
      request->is_mathml = key == "mathml";
      (request->is_mathml ? request->mathml : request->notation) =
          value.get<std::string>();
    } else if (key == "lang") {
      std::optional<Language> language =
          value.is_string() ? LanguageOf(value.get<std::string>())
                            : std::nullopt;
      if (!language) {
        *message = "\"lang\" must be \"en\" or \"nl\"";
        return false;
      }
      request->language = *language;
    } else if (key == "gloss" || key == "digit_groups") {
      if (!value.is_boolean()) {
        *message = "\"" + key + "\" must be true or false";
        return false;
      }
      (key == "gloss" ? request->gloss : request->digit_groups) =
          value.get<bool>();
    } else {
      *message = "unknown member \"" + key +
                 "\" (known: notation, mathml, gloss, digit_groups, lang)";
      return false;
    }
  }
  if (!has_formula) {
    *message = "the request names no formula: give \"notation\" or \"mathml\"";
    return false;
  }
  return true;
}

// What the bank's manifest (bank.tsv) says its sounds are: {"recordings",
// "placeholders"}, so that the page can say what it plays; null without a
// manifest.
Json BankSources(const std::filesystem::path& bank) {
  std::ifstream manifest(bank / "bank.tsv", std::ios::binary);
  if (!manifest) return Json();
  int recordings = 0;
  int placeholders = 0;
  std::string line;
  std::getline(manifest, line);  // the heading
  while (std::getline(manifest, line)) {
    std::string_view source(line);
    source.remove_prefix(std::min(source.size(), line.rfind('\t') + 1));
    if (source == "recording") ++recordings;
    if (source.rfind("placeholder", 0) == 0) ++placeholders;
  }
  return {{"recordings", recordings}, {"placeholders", placeholders}};
}

// An answer, before it is made an HTTP response.
struct Reply {
  int status = 200;
  std::string type;  // Content-Type
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
  bool close = false;  // end the connection after it
};

Reply JsonReply(int status, const Json& json) {
  return {status,
          "application/json; charset=utf-8",
          JsonLine(json),
          {{"Cache-Control", "no-store"}}};
}

Reply Refusal(int status, const std::string& message) {
  Reply reply = JsonReply(status, Problem(message));
  reply.close = true;
  return reply;
}

// What the module and the sound source answer; used from the workers.
class Api {
 public:
  Api(host::Module& module, const ServeOptions& options)
      : module_(module), limits_(options.limits), bank_(options.bank) {
    if (!options.bank.empty()) {
      sound_ = BankSource(std::filesystem::path(options.bank));
      bank_sources_ = BankSources(std::filesystem::path(options.bank));
    } else {
#if !defined(_WIN32)
      sound_ = EspeakSource();
#endif
    }
  }

  Reply Health() const {
    return JsonReply(200, {{"version", Version()},
                           {"status", "ok"},
                           {"mathml", true},
                           {"audio", sound_ ? Json(sound_->Kind()) : Json()},
                           {"bank", bank_sources_}});
  }

  Reply ReadReply(const std::string& body) {
    Answer answer = Read(body);
    return JsonReply(answer.status, answer.json);
  }

  Reply AudioReply(const std::string& body) {
    Answer answer = Read(body);
    if (answer.status != 200) return JsonReply(answer.status, answer.json);
    // Judged before any sound is made: the length of a sound follows the
    // number of its fragments.
    const Language language = answer.language;
    if (answer.heard.size() > limits_.audio_fragments) {
      return JsonReply(413, Problem({"sound.too_many_fragments",
                                     {std::to_string(answer.heard.size()),
                                      std::to_string(limits_.audio_fragments)}},
                                    language));
    }
    if (sound_ == nullptr) {
      return JsonReply(501, Problem({"sound.none"}, language));
    }
    Audio audio;
    std::string error;
    switch (sound_->Play(answer.heard, limits_.audio_seconds, &audio, &error)) {
      case SoundResult::kMade:
        break;
      case SoundResult::kTooLong:
        return JsonReply(413, Problem({"sound.too_long_bound",
                                       {error, std::to_string(static_cast<long>(
                                                   limits_.audio_seconds))}},
                                      language));
      case SoundResult::kBusy:
        return JsonReply(503, Problem({"sound.busy"}, language));
      case SoundResult::kFailed:
        // The bank lacks a sound, or espeak-ng cannot be run: the request
        // is fine, the server cannot answer it.
        return JsonReply(
            500,
            Problem(SoundProblem(answer.heard, error, language), language));
    }
    // Where every heard fragment lies in the sound: [start, duration]
    // in seconds, in the order heard.
    Json times = Json::array();
    for (const FragmentTime& time : audio.fragments) {
      times.push_back({std::round(time.start * 1000) / 1000,
                       std::round(time.duration * 1000) / 1000});
    }
    return {200,
            "audio/wav",
            std::move(audio.wav),
            {{"Cache-Control", "no-store"},
             {"X-Fragment-Times", times.dump()},
             {"X-Sound-Source", sound_->Kind()}}};
  }

  void Stop() {
    if (sound_) sound_->Stop();
  }

 private:
  // Why `heard` could not be played, `error` the sound source's account:
  // from a bank, the fragments it has no sound for (with their Dutch
  // words, which a teacher knows them by) and how to mend it.
  Message SoundProblem(const std::vector<std::u16string>& heard,
                       const std::string& error, Language language) const {
    std::vector<std::string> missing;
    if (!bank_.empty()) {
      std::vector<std::u16string> seen;
      for (const std::u16string& name : heard) {
        if (std::find(seen.begin(), seen.end(), name) != seen.end()) continue;
        seen.push_back(name);
        bank::SoundFile file = bank::TakeIn(std::filesystem::path(bank_), name);
        std::error_code ignored;
        if (file.ok() && std::filesystem::exists(
                             file.In(std::filesystem::path(bank_)), ignored)) {
          continue;
        }
        std::string shown =
            host::ToUtf8(name) + " (\"" + host::ToUtf8(Gloss(name)) + "\")";
        missing.push_back(
            file.ok()
                ? Render({"sound.no_recording", {shown, file.Relative()}},
                         language)
                : Render({"sound.no_file", {shown, file.problem}}, language));
      }
    }
    if (missing.empty()) return {"sound.failed", {error}};
    std::string list;
    for (const std::string& item : missing) {
      list += (list.empty() ? "" : "; ") + item;
    }
    return {"sound.missing",
            {std::to_string(missing.size()), list},
            {{"sound.record_fix"}}};
  }

  // The reading of a request's formula, or the error to answer instead.
  Answer Read(const std::string& body) {
    Answer answer;
    Request request;
    std::string message;
    if (!ParseRequest(body, &request, &message)) {
      answer.status = 400;
      answer.json = Problem(message);
      return answer;
    }
    answer.language = request.language;
    // The formula as `speak --json` names it (MathML on one line).
    InputReading read;
    if (!ParseInput({request.is_mathml ? request.mathml : request.notation,
                     request.is_mathml ? FromMathml : nullptr,
                     request.digit_groups ? 2 : 0},
                    &read)) {
      answer.status = 422;
      answer.json = JsonError(read.text, MessageOf(read, request.language),
                              read.column, read.refusal.key);
      if (request.is_mathml) answer.json["error"]["line"] = read.line;
      return answer;
    }
    {
      std::lock_guard<std::mutex> lock(module_mutex_);
      ReadParsed(module_, &read);
    }
    Reading& reading = read.reading;
    answer.json = JsonReport(reading, request.gloss);
    // As `speak --mathml --json` gives them, in the language asked for.
    for (const MathmlWarning& warning : read.warnings) {
      answer.json["warnings"].push_back(
          {{"key", warning.key},
           {"message",
            Render({warning.key, {warning.element}}, request.language)},
           {"line", warning.line},
           {"column", warning.column}});
    }
    // The part of the formula that each text belongs to: the data-place of
    // its elements in the MathML shown (none for the formula's own text).
    for (std::size_t i = 0; i < reading.texts.size(); ++i) {
      const host::ReadText& text = reading.texts[i];
      answer.json["texts"][i]["part"] =
          text.place.empty() ? Json() : Json(PlaceOf(text));
    }
    MathmlWriteOptions write;
    write.places = true;
    answer.json["mathml"] = ToMathml(read.formula, read.root, write);
    if (!reading.faults.empty()) {
      Json faults = Json::array();
      for (const std::string& fault : reading.faults) faults.push_back(fault);
      answer.json["faults"] = std::move(faults);
    }
    answer.heard = Heard(reading);
    return answer;
  }

  host::Module& module_;
  const ServeLimits limits_;
  const std::string bank_;  // the bank's folder, empty for none
  Json bank_sources_;       // what BankSources says of it
  // The module keeps state of its own for the whole process: numbering and
  // both passes of one formula run with no other formula in between.
  std::mutex module_mutex_;
  std::unique_ptr<SoundSource> sound_;
};

// The page's own files only: no script from elsewhere, none inline, so
// that a text that slipped into the page as markup could not run.
Reply PageReply(const char* content, const char* type) {
  return {200,
          type,
          content,
          {{"Content-Security-Policy",
            "default-src 'none'; script-src 'self'; style-src 'self'; "
            "connect-src 'self'; media-src 'self' blob:; img-src 'self' "
            "data:; base-uri 'none'; form-action 'none'"}}};
}

// --- HTTP. ---

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

// An address as a URL spells it: IPv6 in brackets.
std::string UrlHost(const std::string& host) {
  return host.find(':') != std::string::npos && host.front() != '['
             ? "[" + host + "]"
             : host;
}

std::string AddressText(const net::ip::address& address) {
  if (address.is_v6() && address.to_v6().is_v4_mapped()) {
    return net::ip::make_address_v4(net::ip::v4_mapped, address.to_v6())
        .to_string();
  }
  return UrlHost(address.to_string());
}

bool IsLoopback(const net::ip::address& address) {
  if (address.is_v6() && address.to_v6().is_v4_mapped()) {
    return net::ip::make_address_v4(net::ip::v4_mapped, address.to_v6())
        .is_loopback();
  }
  return address.is_loopback();
}

class Service;

// One client connection: reads a request within its deadline, checks its
// head, reads its body, has it answered and writes the answer, then waits
// for the next. Lives on the I/O thread.
class Session : public std::enable_shared_from_this<Session> {
 public:
  Session(Service& service, tcp::socket socket);

  // Starts reading requests; `refusal`: answers 503 with it at once and
  // closes.
  void Start(const std::string& refusal);
  // Closes the connection; its operations under way end.
  void Close();
  // Whether it is waiting for (or reading) a request, or being answered
  // (the answer made or written), and since when.
  bool waiting() const { return !busy_ && !closed_; }
  bool answering() const { return busy_ && !closed_; }
  Clock::time_point since() const { return since_; }
  // The client's address, as a URL spells it.
  const std::string& peer() const { return peer_; }
  // The answer of a request worked on elsewhere.
  void Send(Reply reply);

 private:
  void ReadRequest();
  // `bytes`: of the request line and the fields, which the parser bounds
  // each on its own.
  void OnHeader(beast::error_code error, std::size_t bytes);
  void ReadBody();
  void OnBody(beast::error_code error);
  void Refuse(beast::error_code error);
  // Marks the connection as being answered from now on.
  void BeginAnswer();
  std::optional<Reply> CheckFieldCount(
      const http::request<http::string_body>& request);
  std::optional<Reply> CheckHead(const http::request<http::string_body>& head);
  void Dispatch();
  void OnWritten(bool close, beast::error_code error);
  void Drain();

  Service& service_;
  beast::tcp_stream stream_;
  beast::flat_buffer buffer_;
  tcp::endpoint local_;
  std::string peer_;
  const Clock::time_point end_;  // of the connection's life
  Clock::time_point since_;      // of the wait, or of the answer
  std::optional<http::request_parser<http::string_body>> parser_;
  // Refuses every chunk extension: the page sends none, and the parser
  // would hand them over whole, whatever their length.
  std::function<void(std::uint64_t, std::string_view, beast::error_code&)>
      on_chunk_header_ = [](std::uint64_t, std::string_view extensions,
                            beast::error_code& error) {
        if (!extensions.empty()) error = http::error::bad_chunk_extension;
      };
  std::optional<http::response<http::empty_body>> continue_;
  std::shared_ptr<http::response<http::string_body>> response_;
  std::vector<char> drain_;
  std::size_t drained_ = 0;
  int served_ = 0;
  bool busy_ = false;
  bool closed_ = false;
  bool keep_alive_ = false;
  bool head_only_ = false;
};

// The listening socket, the connections, the signals and the workers.
class Service {
 public:
  Service(host::Module& module, const ServeOptions& options)
      : options_(options),
        api_(module, options),
        workers_(std::clamp(std::thread::hardware_concurrency(), 2u, 8u)) {}

  int Bind(std::string* error);
  void Run();
  void Stop() {
    net::post(io_, [this] { Shutdown(); });
  }

  const ServeLimits& limits() const { return options_.limits; }
  net::io_context& io() { return io_; }

  // Whether a Host or Origin's host names this server: the address it
  // listens on, the address the client reached, or for loopback
  // "localhost", each with the port.
  bool KnownHost(std::string_view host, const tcp::endpoint& local) const;

  // Makes room among the connections being answered for `session`'s
  // answer: past the bound, the one answered longest is closed.
  void MakeRoomToAnswer(const Session& session);

  // Answers a request that takes work on a worker thread: the answer goes
  // back to `session` on the I/O thread.
  void Work(std::shared_ptr<Session> session,
            Reply (Api::*answer)(const std::string&), std::string body);
  Reply Health() const { return api_.Health(); }

 private:
  void Accept();
  void OnAccept(beast::error_code error, tcp::socket socket);
  // Makes room for a new connection from `peer`; the refusal to answer it
  // with when there is none (empty when there is).
  std::string MakeRoomFor(const std::string& peer);
  void Shutdown();

  ServeOptions options_;
  Api api_;
  net::io_context io_{1};
  // After io_: destroyed first, with the work it still holds.
  net::thread_pool workers_;
  tcp::acceptor acceptor_{io_};
  net::signal_set signals_{io_};
  net::steady_timer retry_{io_};
  std::vector<std::string> hosts_;  // "host:port", lower case
  int port_ = 0;
  bool stopping_ = false;
  std::map<std::uint64_t, std::weak_ptr<Session>> sessions_;
  std::uint64_t next_session_ = 0;
};

Session::Session(Service& service, tcp::socket socket)
    : service_(service),
      stream_(std::move(socket)),
      // Every byte not yet parsed is held here: the head, a chunk's line
      // and the trailer each have to fit, so that none of them can take
      // more memory than a head may.
      buffer_(service.limits().header_bytes),
      end_(Clock::now() + Seconds(service.limits().connection_seconds)),
      since_(Clock::now()) {
  beast::error_code ignored;
  local_ = stream_.socket().local_endpoint(ignored);
  peer_ = AddressText(stream_.socket().remote_endpoint(ignored).address());
  // An answer is written in two parts (head, body): without TCP_NODELAY
  // the second would wait for the client's delayed acknowledgement.
  stream_.socket().set_option(tcp::no_delay(true), ignored);
}

void Session::Start(const std::string& refusal) {
  if (!refusal.empty()) {
    Send(Refusal(503, refusal));
    return;
  }
  ReadRequest();
}

void Session::BeginAnswer() {
  if (busy_) return;
  busy_ = true;
  since_ = Clock::now();
}

void Session::Close() {
  if (closed_) return;
  closed_ = true;
  beast::error_code ignored;
  stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
  stream_.close();
}

void Session::ReadRequest() {
  if (closed_) return;
  busy_ = false;
  since_ = Clock::now();
  if (since_ >= end_) {
    Close();
    return;
  }
  const ServeLimits& limits = service_.limits();
  parser_.emplace();
  parser_->header_limit(static_cast<std::uint32_t>(limits.header_bytes));
  parser_->body_limit(kMaxBody);
  parser_->on_chunk_header(on_chunk_header_);
  stream_.expires_at(std::min(since_ + Seconds(limits.request_seconds), end_));
  http::async_read_header(
      stream_, buffer_, *parser_,
      [self = shared_from_this()](beast::error_code error, std::size_t bytes) {
        self->OnHeader(error, bytes);
      });
}

void Session::OnHeader(beast::error_code error, std::size_t bytes) {
  if (!error && bytes > service_.limits().header_bytes) {
    error = http::error::header_limit;
  }
  if (error) {
    Refuse(error);
    return;
  }
  head_only_ = parser_->get().method() == http::verb::head;
  if (std::optional<Reply> refusal = CheckHead(parser_->get())) {
    Send(std::move(*refusal));
    return;
  }
  if (beast::iequals(parser_->get()[http::field::expect], "100-continue")) {
    continue_.emplace(http::status::continue_, parser_->get().version());
    http::async_write(
        stream_, *continue_,
        [self = shared_from_this()](beast::error_code error, std::size_t) {
          if (error) {
            self->Close();
          } else {
            self->ReadBody();
          }
        });
    return;
  }
  ReadBody();
}

void Session::ReadBody() {
  http::async_read(
      stream_, buffer_, *parser_,
      [self = shared_from_this()](beast::error_code error, std::size_t) {
        self->OnBody(error);
      });
}

void Session::OnBody(beast::error_code error) {
  if (error) {
    Refuse(error);
  } else if (std::optional<Reply> refusal = CheckFieldCount(parser_->get())) {
    Send(std::move(*refusal));  // the trailer's fields are counted too
  } else {
    Dispatch();
  }
}

// A request that could not be read whole: answered where the client is
// still there to hear why, else closed.
void Session::Refuse(beast::error_code error) {
  if (error == http::error::body_limit) {
    Send(Refusal(413, "the request body is over " +
                          std::to_string(kMaxBody / 1024) + " KiB"));
  } else if (error == http::error::bad_chunk_extension) {
    Send(Refusal(400, "chunk extensions are not accepted"));
  } else if (error == http::error::buffer_overflow &&
             parser_->is_header_done()) {
    Send(
        Refusal(431, "a chunk's line or the trailer is over " +
                         std::to_string(service_.limits().header_bytes / 1024) +
                         " KiB"));
  } else if (error == http::error::header_limit ||
             error == http::error::buffer_overflow) {
    // The request line alone fills the bound when it was not read whole.
    if (parser_->get().target().empty()) {
      Send(Refusal(414, "the request's address is too long"));
    } else {
      Send(Refusal(431,
                   "the request's header is over " +
                       std::to_string(service_.limits().header_bytes / 1024) +
                       " KiB"));
    }
  } else if (error.category() ==
                 http::make_error_code(http::error::bad_method).category() &&
             error != http::error::end_of_stream &&
             error != http::error::partial_message) {
    Send(Refusal(400, "the request is not well-formed HTTP"));
  } else {
    Close();  // gone, timed out or closed here
  }
}

std::optional<Reply> Session::CheckFieldCount(
    const http::request<http::string_body>& request) {
  const std::size_t most = service_.limits().header_fields;
  std::size_t fields = std::distance(request.begin(), request.end());
  if (fields <= most) return std::nullopt;
  return Refusal(431, "the request has " + std::to_string(fields) +
                          " header fields; at most " + std::to_string(most));
}

std::optional<Reply> Session::CheckHead(
    const http::request<http::string_body>& head) {
  const ServeLimits& limits = service_.limits();
  if (std::optional<Reply> refusal = CheckFieldCount(head)) return refusal;
  if (head.target().size() > limits.target_bytes) {
    return Refusal(414, "the request's address is over " +
                            std::to_string(limits.target_bytes / 1024) +
                            " KiB");
  }
  // DNS rebinding: a foreign name that resolves to this machine reaches
  // the server with that name as its Host.
  if (head.count(http::field::host) != 1 ||
      !service_.KnownHost(head[http::field::host], local_)) {
    return Refusal(403, "the request's Host is not this server");
  }
  // A page of another site may post to this server, but its browser names
  // that site as the Origin.
  if (head.count(http::field::origin) > 0) {
    std::string_view origin = head[http::field::origin];
    constexpr std::string_view kScheme = "http://";
    if (head.count(http::field::origin) != 1 ||
        !beast::iequals(origin.substr(0, kScheme.size()), kScheme) ||
        !service_.KnownHost(origin.substr(kScheme.size()), local_)) {
      return Refusal(403, "the request comes from another site (Origin " +
                              std::string(origin.substr(0, 100)) + ")");
    }
  }
  if (head.count(http::field::content_encoding) > 0 &&
      !beast::iequals(head[http::field::content_encoding], "identity")) {
    return Refusal(415,
                   "compressed request bodies are not accepted "
                   "(Content-Encoding)");
  }
  if (head.count(http::field::transfer_encoding) > 0 &&
      !beast::iequals(head[http::field::transfer_encoding], "chunked")) {
    return Refusal(415,
                   "a request body may be sent in chunks, but not "
                   "compressed (Transfer-Encoding)");
  }
  if (head.count(http::field::expect) > 0 &&
      !beast::iequals(head[http::field::expect], "100-continue")) {
    return Refusal(417, "the request expects what the server does not do");
  }
  return std::nullopt;
}

// The routes: the page's files and the API.
void Session::Dispatch() {
  service_.MakeRoomToAnswer(*this);
  BeginAnswer();
  ++served_;
  http::request<http::string_body> request = parser_->release();
  keep_alive_ = request.keep_alive() &&
                served_ < service_.limits().requests_per_connection;
  std::string_view target = request.target();
  std::string_view path = target.substr(0, target.find('?'));
  const bool get = request.method() == http::verb::get || head_only_;
  const bool post = request.method() == http::verb::post;
  struct Page {
    std::string_view path;
    const char* content;
    const char* type;
  };
  static constexpr Page kPages[] = {
      {"/", kIndexHtml, "text/html; charset=utf-8"},
      {"/page.css", kPageCss, "text/css; charset=utf-8"},
      {"/page.js", kPageJs, "text/javascript; charset=utf-8"},
  };
  for (const Page& page : kPages) {
    if (path == page.path) {
      Send(get ? PageReply(page.content, page.type)
               : Refusal(405, "only GET here"));
      return;
    }
  }
  if (path == "/api/health") {
    Send(get ? service_.Health() : Refusal(405, "only GET here"));
    return;
  }
  if (path == "/api/read" || path == "/api/audio") {
    if (!post) {
      Send(Refusal(405, "only POST here"));
      return;
    }
    service_.Work(shared_from_this(),
                  path == "/api/read" ? &Api::ReadReply : &Api::AudioReply,
                  std::move(request.body()));
    return;
  }
  Reply missing = JsonReply(404, Problem("no such page"));
  Send(std::move(missing));
}

void Session::Send(Reply reply) {
  if (closed_) return;
  BeginAnswer();
  response_ = std::make_shared<http::response<http::string_body>>(
      static_cast<http::status>(reply.status), 11);
  http::response<http::string_body>& response = *response_;
  response.set(http::field::content_type, reply.type);
  response.set("X-Content-Type-Options", "nosniff");
  response.set("Referrer-Policy", "no-referrer");
  for (const auto& [name, value] : reply.headers) response.set(name, value);
  response.body() = std::move(reply.body);
  response.prepare_payload();
  if (head_only_) response.body().clear();  // the length stays
  const bool close = reply.close || !keep_alive_;
  response.keep_alive(!close);
  // A client that reads slower than the minimum rate loses its answer.
  const ServeLimits& limits = service_.limits();
  const double bytes = static_cast<double>(response.body().size()) + 4096;
  stream_.expires_after(Seconds(
      std::max(limits.write_seconds, bytes / limits.write_bytes_per_second)));
  http::async_write(
      stream_, response,
      [self = shared_from_this(), close](beast::error_code error, std::size_t) {
        self->OnWritten(close, error);
      });
}

void Session::OnWritten(bool close, beast::error_code error) {
  response_.reset();
  if (error) {
    Close();
  } else if (close) {
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
    stream_.expires_after(kDrainTime);
    drain_.resize(4096);
    Drain();
  } else {
    ReadRequest();
  }
}

void Session::Drain() {
  stream_.async_read_some(
      net::buffer(drain_),
      [self = shared_from_this()](beast::error_code error, std::size_t got) {
        self->drained_ += got;
        if (error || self->drained_ > kMaxDrainBytes) {
          self->Close();
        } else {
          self->Drain();
        }
      });
}

// What a client on this machine may call it.
constexpr const char* kLoopbackNames[] = {"localhost", "127.0.0.1", "[::1]"};

// The "host:port" spellings of `host` (lower case); for port 80 the bare
// host too, as a browser leaves the default port out.
void AddHost(const std::string& host, int port,
             std::vector<std::string>* hosts) {
  hosts->push_back(Lower(host) + ":" + std::to_string(port));
  if (port == 80) hosts->push_back(Lower(host));
}

bool Service::KnownHost(std::string_view host,
                        const tcp::endpoint& local) const {
  std::string spelled = Lower(host);
  if (std::find(hosts_.begin(), hosts_.end(), spelled) != hosts_.end()) {
    return true;
  }
  // Listening on every address: the one this client reached, and for
  // loopback its names.
  std::vector<std::string> reached;
  AddHost(AddressText(local.address()), port_, &reached);
  if (IsLoopback(local.address())) {
    for (const char* name : kLoopbackNames) AddHost(name, port_, &reached);
  }
  return std::find(reached.begin(), reached.end(), spelled) != reached.end();
}

int Service::Bind(std::string* error) {
  const std::string& host = options_.host;
  const std::string where =
      host +
      (options_.port == 0 ? "" : " port " + std::to_string(options_.port));
  beast::error_code failure;
  net::ip::address address = net::ip::make_address(host, failure);
  if (failure) {
    // A name rather than an address: its first address.
    tcp::resolver resolver(io_);
    auto found = resolver.resolve(host, "", failure);
    if (failure || found.empty()) {
      *error =
          "cannot listen on " + where + " (not an address of this machine)";
      return -1;
    }
    address = found.begin()->endpoint().address();
  }
  tcp::endpoint endpoint(address, static_cast<unsigned short>(options_.port));
  acceptor_.open(endpoint.protocol(), failure);
#if defined(_WIN32)
  // Windows' SO_REUSEADDR would let a second server take a port in use:
  // the port is this server's alone.
  if (!failure) {
    BOOL yes = TRUE;
    ::setsockopt(acceptor_.native_handle(), SOL_SOCKET, SO_EXCLUSIVEADDRUSE,
                 reinterpret_cast<const char*>(&yes), sizeof(yes));
  }
#else
  // A port just left by a server that stopped (in TIME_WAIT) may be taken
  // again; one in use may not.
  if (!failure)
    acceptor_.set_option(tcp::acceptor::reuse_address(true), failure);
#endif
  if (!failure) acceptor_.bind(endpoint, failure);
  if (!failure)
    acceptor_.listen(net::socket_base::max_listen_connections, failure);
  if (failure) {
    *error = "cannot listen on " + where +
             " (in use, or not an address of this machine)";
    return -1;
  }
  port_ = acceptor_.local_endpoint().port();
  AddHost(UrlHost(host), port_, &hosts_);
  AddHost(AddressText(address), port_, &hosts_);
  if (IsLoopback(address)) {
    for (const char* name : kLoopbackNames) AddHost(name, port_, &hosts_);
  }
  // Stops are taken from now on: one that comes before Run() is kept for it.
  signals_.add(SIGINT, failure);
  signals_.add(SIGTERM, failure);
#if defined(SIGBREAK)
  signals_.add(SIGBREAK, failure);
#endif
  signals_.async_wait([this](beast::error_code error, int) {
    if (!error) Shutdown();
  });
  return port_;
}

void Service::Run() {
  Accept();
  io_.run();
  // Work under way ends soon (the sound source gives up); work not begun
  // is dropped.
  workers_.stop();
  workers_.join();
}

void Service::Accept() {
  acceptor_.async_accept(io_,
                         [this](beast::error_code error, tcp::socket socket) {
                           OnAccept(error, std::move(socket));
                         });
}

void Service::OnAccept(beast::error_code error, tcp::socket socket) {
  if (stopping_) return;
  if (error) {
    if (error == net::error::operation_aborted) return;
    // Out of file descriptors, say: try again in a moment.
    retry_.expires_after(std::chrono::milliseconds(50));
    retry_.async_wait([this](beast::error_code error) {
      if (!error) Accept();
    });
    return;
  }
  beast::error_code ignored;
  std::string peer = AddressText(socket.remote_endpoint(ignored).address());
  std::string refusal = MakeRoomFor(peer);
  auto session = std::make_shared<Session>(*this, std::move(socket));
  if (refusal.empty()) sessions_.emplace(next_session_++, session);
  session->Start(refusal);
  Accept();
}

std::string Service::MakeRoomFor(const std::string& peer) {
  // The connections still open, those of `peer`, and the ones of each
  // that have waited longest for a request.
  std::shared_ptr<Session> oldest;
  std::shared_ptr<Session> oldest_of_peer;
  std::size_t waiting = 0;
  std::size_t of_peer = 0;
  for (auto at = sessions_.begin(); at != sessions_.end();) {
    std::shared_ptr<Session> session = at->second.lock();
    if (session == nullptr || !(session->waiting() || session->answering())) {
      at = sessions_.erase(at);
      continue;
    }
    ++at;
    const bool mine = session->peer() == peer;
    of_peer += mine ? 1 : 0;
    if (!session->waiting()) continue;
    ++waiting;
    if (oldest == nullptr || session->since() < oldest->since()) {
      oldest = session;
    }
    if (mine && (oldest_of_peer == nullptr ||
                 session->since() < oldest_of_peer->since())) {
      oldest_of_peer = session;
    }
  }
  const ServeLimits& limits = options_.limits;
  std::shared_ptr<Session> leaves;
  if (of_peer >= limits.per_address) {
    if (oldest_of_peer == nullptr) {
      return "this client has " + std::to_string(of_peer) +
             " connections being answered; try again";
    }
    leaves = oldest_of_peer;
  } else if (waiting >= limits.connections) {
    leaves = oldest;
  }
  if (leaves != nullptr) leaves->Close();
  return "";
}

void Service::MakeRoomToAnswer(const Session& session) {
  std::shared_ptr<Session> oldest;
  std::size_t answering = 0;
  for (const auto& [id, weak] : sessions_) {
    std::shared_ptr<Session> other = weak.lock();
    if (other == nullptr || other.get() == &session || !other->answering()) {
      continue;
    }
    ++answering;
    if (oldest == nullptr || other->since() < oldest->since()) oldest = other;
  }
  if (answering >= options_.limits.answering) oldest->Close();
}

void Service::Work(std::shared_ptr<Session> session,
                   Reply (Api::*answer)(const std::string&), std::string body) {
  net::post(workers_, [this, session = std::move(session), answer,
                       body = std::move(body)]() mutable {
    Reply reply;
    try {
      reply = (api_.*answer)(body);
    } catch (const std::exception& error) {
      reply = JsonReply(
          500, Problem(std::string("internal error: ") + error.what()));
    }
    net::post(io_, [session = std::move(session),
                    reply = std::move(reply)]() mutable {
      session->Send(std::move(reply));
    });
  });
}

void Service::Shutdown() {
  if (stopping_) return;
  stopping_ = true;
  beast::error_code ignored;
  acceptor_.close(ignored);
  signals_.cancel(ignored);
  retry_.cancel();
  api_.Stop();
  for (auto& [id, weak] : sessions_) {
    if (std::shared_ptr<Session> session = weak.lock()) session->Close();
  }
  sessions_.clear();
  io_.stop();
}

}  // namespace

struct Server::State {
  Service service;
  State(host::Module& module, const ServeOptions& options)
      : service(module, options) {}
};

Server::Server(host::Module& module, const ServeOptions& options)
    : state_(std::make_unique<State>(module, options)) {}

Server::~Server() = default;

int Server::Bind(std::string* error) { return state_->service.Bind(error); }

void Server::Run() { state_->service.Run(); }

void Server::Stop() { state_->service.Stop(); }

}  // namespace dutch::speak::serve
