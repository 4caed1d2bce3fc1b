#include "tools/speak/serve/server.h"

#include <httplib.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <utility>
#include <vector>

#include "tools/speak/mathml/to_mathml.h"
#include "tools/speak/notation/notation.h"
#include "tools/speak/reading/reading.h"
#include "tools/speak/reading/report.h"
#include "tools/speak/serve/audio.h"

#if DUTCH_SPEAK_MATHML_INPUT
#include "tools/speak/mathml/from_mathml.h"
#endif

namespace dutch::speak::serve {
namespace {
#if DUTCH_SPEAK_MATHML_INPUT
constexpr bool kMathmlInput = true;
#else
constexpr bool kMathmlInput = false;
#endif
}  // namespace
}  // namespace dutch::speak::serve

namespace dutch::speak::serve {

// The page's files, embedded at build time (page_data.cc).
extern const char kIndexHtml[];
extern const char kPageCss[];
extern const char kPageJs[];

namespace {

// A request of /api/read and /api/audio.
struct Request {
  std::string notation;
  std::string mathml;
  bool is_mathml = false;
  bool gloss = false;
  bool digit_groups = false;
};

// What a request is answered with.
struct Answer {
  int status = 200;
  Json json;
  std::vector<std::u16string> heard;
};

Json Problem(const std::string& message) {
  return {{"version", Version()}, {"error", {{"message", message}}}};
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
    } else if (key == "gloss" || key == "digit_groups") {
      if (!value.is_boolean()) {
        *message = "\"" + key + "\" must be true or false";
        return false;
      }
      (key == "gloss" ? request->gloss : request->digit_groups) =
          value.get<bool>();
    } else {
      *message = "unknown member \"" + key +
                 "\" (known: notation, mathml, gloss, digit_groups)";
      return false;
    }
  }
  if (!has_formula) {
    *message = "the request names no formula: give \"notation\" or \"mathml\"";
    return false;
  }
  return true;
}

void SendJson(httplib::Response& response, int status, const Json& json) {
  response.status = status;
  response.set_header("Cache-Control", "no-store");
  response.set_content(JsonLine(json), "application/json; charset=utf-8");
}

}  // namespace

struct Server::State {
  host::Module& module;
  ServeOptions options;
  httplib::Server http;
  // The module keeps state of its own for the whole process: numbering and
  // both passes of one formula run with no other formula in between.
  std::mutex module_mutex;
  std::unique_ptr<SoundSource> sound;

  State(host::Module& m, const ServeOptions& o) : module(m), options(o) {
    sound = options.bank.empty()
                ? EspeakSource()
                : BankSource(std::filesystem::path(options.bank));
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
    host::Formula formula;
    host::Formula::Node root = nullptr;
    std::string text = request.notation;
    int32_t style = request.digit_groups ? 2 : 0;
    if (request.is_mathml) {
#if DUTCH_SPEAK_MATHML_INPUT
      MathmlOptions options;
      options.style = style;
      MathmlError error;
      root = FromMathml(request.mathml, formula, &error, options);
      // The formula as `speak --mathml --json` names it: on one line.
      text = OneLine(request.mathml);
      if (root == nullptr) {
        answer.status = 422;
        answer.json = JsonError(text, error.message, error.column);
        answer.json["error"]["line"] = error.line;
        return answer;
      }
#else
      answer.status = 501;
      answer.json = JsonError(request.mathml,
                              "MathML input is not available in this build", 0);
      return answer;
#endif
    } else {
      ParseError error;
      ParseOptions options;
      options.style = style;
      root = Parse(request.notation, formula, &error, options);
      if (root == nullptr) {
        answer.status = 422;
        answer.json = JsonError(text, error.message, error.column);
        return answer;
      }
    }
    Reading reading;
    {
      std::lock_guard<std::mutex> lock(module_mutex);
      reading = ReadFormula(module, formula, root, text);
    }
    answer.json = JsonReport(reading, request.gloss);
    // The part of the formula that each text belongs to: the data-place of
    // its elements in the MathML shown (none for the formula's own text).
    for (std::size_t i = 0; i < reading.texts.size(); ++i) {
      const host::ReadText& read = reading.texts[i];
      answer.json["texts"][i]["part"] =
          read.place.empty() ? Json() : Json(PlaceOf(read));
    }
    MathmlWriteOptions write;
    write.places = true;
    answer.json["mathml"] = ToMathml(formula, root, write);
    if (!reading.faults.empty()) {
      Json faults = Json::array();
      for (const std::string& fault : reading.faults) faults.push_back(fault);
      answer.json["faults"] = std::move(faults);
    }
    answer.heard = std::move(reading.heard);
    return answer;
  }

  void Routes() {
    // The page's own files only: no script from elsewhere, none inline,
    // so that a text that slipped into the page as markup could not run.
    auto page = [](const char* content, const char* type) {
      return [content, type](const httplib::Request&,
                             httplib::Response& response) {
        response.set_header(
            "Content-Security-Policy",
            "default-src 'none'; script-src 'self'; style-src 'self'; "
            "connect-src 'self'; media-src 'self' blob:; img-src 'self' "
            "data:; base-uri 'none'; form-action 'none'");
        response.set_content(content, type);
      };
    };
    http.Get("/", page(kIndexHtml, "text/html; charset=utf-8"));
    http.Get("/page.css", page(kPageCss, "text/css; charset=utf-8"));
    http.Get("/page.js", page(kPageJs, "text/javascript; charset=utf-8"));

    http.Get("/api/health",
             [this](const httplib::Request&, httplib::Response& response) {
               SendJson(response, 200,
                        {{"version", Version()},
                         {"status", "ok"},
                         {"mathml", kMathmlInput},
                         {"audio", sound->Kind()}});
             });

    http.Post("/api/read", [this](const httplib::Request& request,
                                  httplib::Response& response) {
      Answer answer = Read(request.body);
      SendJson(response, answer.status, answer.json);
    });

    http.Post("/api/audio", [this](const httplib::Request& request,
                                   httplib::Response& response) {
      Answer answer = Read(request.body);
      if (answer.status != 200) {
        SendJson(response, answer.status, answer.json);
        return;
      }
      Audio audio;
      std::string error;
      if (!sound->Play(answer.heard, &audio, &error)) {
        // The bank lacks a sound, or espeak-ng cannot be run: the request
        // is fine, the server cannot answer it.
        SendJson(response, 500, Problem("no sound: " + error));
        return;
      }
      // Where every heard fragment lies in the sound: [start, duration]
      // in seconds, in the order heard.
      Json times = Json::array();
      for (const FragmentTime& time : audio.fragments) {
        times.push_back({std::round(time.start * 1000) / 1000,
                         std::round(time.duration * 1000) / 1000});
      }
      response.set_header("Cache-Control", "no-store");
      response.set_header("X-Fragment-Times", times.dump());
      response.set_header("X-Sound-Source", sound->Kind());
      response.set_content(std::move(audio.wav), "audio/wav");
    });

    // SO_REUSEADDR only: with httplib's default SO_REUSEPORT a second
    // server on a port in use would bind too and take half its requests.
    http.set_socket_options([](socket_t socket) {
      int yes = 1;
      setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    });
    // An answer is written in two parts (head, body): without TCP_NODELAY
    // each would wait for the client's delayed acknowledgement.
    http.set_tcp_nodelay(true);
    http.set_keep_alive_max_count(1000);
    http.set_payload_max_length(kMaxBody);
    http.set_error_handler(
        [](const httplib::Request&, httplib::Response& response) {
          if (!response.body.empty()) return;
          if (response.status == 413) {
            SendJson(response, 413,
                     Problem("the request body is over " +
                             std::to_string(kMaxBody / 1024) + " KiB"));
          } else if (response.status == 404) {
            SendJson(response, 404, Problem("no such page"));
          }
        });
    http.set_default_headers({{"X-Content-Type-Options", "nosniff"},
                              {"Referrer-Policy", "no-referrer"}});
  }
};

Server::Server(host::Module& module, const ServeOptions& options)
    : state_(std::make_unique<State>(module, options)) {
  state_->Routes();
}

Server::~Server() = default;

int Server::Bind(std::string* error) {
  const ServeOptions& options = state_->options;
  int port = options.port;
  if (port == 0) {
    port = state_->http.bind_to_any_port(options.host);
  } else if (!state_->http.bind_to_port(options.host, port)) {
    port = -1;
  }
  if (port < 0) {
    *error =
        "cannot listen on " + options.host +
        (options.port == 0 ? "" : " port " + std::to_string(options.port)) +
        " (in use, or not an address of this machine)";
  }
  return port;
}

bool Server::Listen() { return state_->http.listen_after_bind(); }

void Server::Stop() { state_->http.stop(); }

}  // namespace dutch::speak::serve
