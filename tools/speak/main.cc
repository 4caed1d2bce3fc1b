// speak: reads formulas aloud as the host would. Loads the module by its
// export names, numbers and speaks each formula, and prints every speech
// text in reading order with its place, then the fragments as heard.
// Usage and notation: README.md and NOTATION.md beside this file.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/formula.h"
#include "host/module.h"
#include "tools/speak/reading/glossary.h"
#include "tools/speak/notation/notation.h"

#if defined(_WIN32)
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on
#include <fcntl.h>
#include <io.h>
#else
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#endif

namespace dutch::speak {
namespace {

constexpr int kUsageError = 2;  // bad option, bad formula, no module
constexpr int kFailure = 1;     // missing recordings, no WAV written

constexpr char kUsage[] =
    "usage: speak [options] [formula ...]\n"
    "Reads each formula (arguments, or one a line on standard input) as the\n"
    "host would: every speech text in reading order with its place, then the\n"
    "fragments as heard. Notation: NOTATION.md.\n"
    "  --json            one JSON object per formula\n"
    "  --gloss           the Dutch word(s) beside each fragment\n"
    "  --digit-groups    read every digit run as digit groups (style 2)\n"
    "  --module PATH     the module to load (default: beside speak)\n"
    "  --wav FILE        also speak the glosses with espeak-ng into FILE\n"
    "  --inventory       list every fragment name the module can speak\n"
    "  --triads N        scale words for numbers of up to N triads (7)\n"
    "  --check-sounds DIR  list the names with no DIR/folder/name.wav\n"
    "  --                the arguments after it are formulas\n";

struct Options {
  bool json = false;
  bool gloss = false;
  bool digit_groups = false;
  bool inventory = false;
  std::string module;
  std::string wav;
  std::string sound_folder;
  int triads = kDefaultTriads;
  std::vector<std::string> formulas;
};

struct Input {
  std::string text;
  std::string where;  // "formula 2" or "line 3", for messages
};

void Print(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
}

int Refuse(const std::string& message) {
  std::fprintf(stderr, "speak: %s\n", message.c_str());
  return kUsageError;
}

std::string Utf8(std::u16string_view text) { return host::ToUtf8(text); }

// Parses the options; returns -1 to go on, else the exit status.
int ReadOptions(const std::vector<std::string>& args, Options* options) {
  bool only_formulas = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (only_formulas || arg.rfind("--", 0) != 0 || arg == "-") {
      if (arg == "-h" && !only_formulas) {
        Print(kUsage);
        return 0;
      }
      options->formulas.push_back(arg);
      continue;
    }
    std::string name = arg;
    std::string value;
    bool has_value = false;
    if (std::size_t equals = arg.find('='); equals != std::string::npos) {
      name = arg.substr(0, equals);
      value = arg.substr(equals + 1);
      has_value = true;
    }
    auto take_value = [&](std::string* into) {
      if (!has_value) {
        if (i + 1 >= args.size()) return false;
        value = args[++i];
      }
      *into = value;
      return true;
    };
    if (name == "--") {
      only_formulas = true;
    } else if (name == "--help") {
      Print(kUsage);
      return 0;
    } else if (name == "--json" && !has_value) {
      options->json = true;
    } else if (name == "--gloss" && !has_value) {
      options->gloss = true;
    } else if (name == "--digit-groups" && !has_value) {
      options->digit_groups = true;
    } else if (name == "--inventory" && !has_value) {
      options->inventory = true;
    } else if (name == "--module" || name == "--wav" ||
               name == "--check-sounds" || name == "--triads") {
      std::string* into = name == "--module"   ? &options->module
                          : name == "--wav"    ? &options->wav
                          : name == "--triads" ? &value
                                               : &options->sound_folder;
      if (!take_value(into) || into->empty()) {
        return Refuse(name + " needs a value");
      }
      if (name == "--triads") {
        char* end = nullptr;
        long triads = std::strtol(value.c_str(), &end, 10);
        if (*end != '\0' || triads < 1 || triads > 1000) {
          return Refuse("--triads takes a number from 1 to 1000");
        }
        options->triads = static_cast<int>(triads);
      }
    } else {
      return Refuse("unknown option " + arg + " (see speak --help)");
    }
  }
  return -1;
}

bool StandardInputIsTerminal() {
#if defined(_WIN32)
  return _isatty(_fileno(stdin)) != 0;
#else
  return isatty(0) != 0;
#endif
}

// Formulas of standard input: one a line, blank lines skipped.
std::vector<Input> ReadStandardInput() {
  std::string all;
  char chunk[65536];
  std::size_t got;
  while ((got = std::fread(chunk, 1, sizeof(chunk), stdin)) > 0) {
    all.append(chunk, got);
  }
  std::vector<Input> inputs;
  std::size_t start = 0;
  for (int line = 1; start < all.size(); ++line) {
    std::size_t end = all.find('\n', start);
    if (end == std::string::npos) end = all.size();
    std::string text = all.substr(start, end - start);
    start = end + 1;
    if (!text.empty() && text.back() == '\r') text.pop_back();
    if (text.find_first_not_of(" \t") == std::string::npos) continue;
    inputs.push_back({text, "line " + std::to_string(line)});
  }
  return inputs;
}

// The message for a formula that does not parse, with a caret under the
// column.
std::string ParseMessage(const Input& input, const ParseError& error) {
  std::string caret;
  std::u16string wide = host::FromUtf8(input.text);
  int column = 1;
  for (std::size_t i = 0; i < wide.size() && column < error.column; ++i) {
    if (wide[i] >= 0xDC00 && wide[i] < 0xE000) continue;  // second half
    caret += wide[i] == u'\t' ? '\t' : ' ';
    ++column;
  }
  return "speak: " + input.where + ", column " + std::to_string(error.column) +
         ": " + error.message + "\n  " + input.text + "\n  " + caret + "^\n";
}

std::string JsonString(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    unsigned char u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof(escaped), "\\u%04x", u);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string JsonList(const std::vector<std::u16string>& items) {
  std::string out = "[";
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += ",";
    out += JsonString(Utf8(items[i]));
  }
  return out + "]";
}

std::vector<std::u16string> Glosses(const std::vector<std::u16string>& names) {
  std::vector<std::u16string> glosses;
  for (const std::u16string& name : names) glosses.push_back(Gloss(name));
  return glosses;
}

const char* SlotName(host::Slot slot) {
  switch (slot) {
    case host::Slot::kOpen:
      return "open";
    case host::Slot::kClose:
      return "close";
    case host::Slot::kOwn:
      break;
  }
  return "own";
}

// One formula spoken: its texts in reading order and the fragments heard.
struct Reading {
  std::string formula;
  std::vector<host::ReadText> texts;
  std::vector<std::u16string> heard;
};

// A text's place as printed: "2.1", "3 open"; the root's own text is "0".
std::string PlaceOf(const host::ReadText& text) {
  std::string place = text.place.empty() ? "0" : text.place;
  if (text.slot != host::Slot::kOwn) {
    place += std::string(" ") + SlotName(text.slot);
  }
  return place;
}

std::string TextReport(const Reading& reading, bool gloss) {
  std::string out = reading.formula + "\n";
  std::size_t width = 7;  // "heard: " and "Dutch: " line up with the texts
  for (const host::ReadText& text : reading.texts) {
    width = std::max(width, PlaceOf(text).size());
  }
  width = std::min<std::size_t>(width, 24);  // deep places stick out instead
  auto column = [&](std::string label) {
    label.resize(std::max(label.size(), width) + 1, ' ');
    return "  " + label;
  };
  for (const host::ReadText& text : reading.texts) {
    out += column(PlaceOf(text)) + Utf8(text.text);
    if (gloss) {
      std::string words;
      for (const std::u16string& fragment : SplitText(text.text)) {
        words += (words.empty() ? "" : " | ") + Utf8(Gloss(fragment));
      }
      out += "  (" + words + ")";
    }
    out += "\n";
  }
  out += column("heard:");
  std::string dutch;
  for (std::size_t i = 0; i < reading.heard.size(); ++i) {
    if (i > 0) out += " ";
    out += Utf8(reading.heard[i]);
    if (gloss) {
      std::string word = Utf8(Gloss(reading.heard[i]));
      out += " (" + word + ")";
      dutch += (dutch.empty() ? "" : " ") + word;
    }
  }
  while (out.back() == ' ') out.pop_back();  // an empty sequence
  out += "\n";
  if (gloss) out += column("Dutch:") + dutch + "\n";
  return out;
}

std::string JsonReport(const Reading& reading, bool gloss) {
  std::string out =
      "{\"formula\":" + JsonString(reading.formula) + ",\"texts\":[";
  for (std::size_t i = 0; i < reading.texts.size(); ++i) {
    const host::ReadText& text = reading.texts[i];
    std::vector<std::u16string> fragments = SplitText(text.text);
    if (i > 0) out += ",";
    out += "{\"place\":" + JsonString(text.place) +
           ",\"slot\":" + JsonString(SlotName(text.slot)) +
           ",\"text\":" + JsonString(Utf8(text.text)) +
           ",\"fragments\":" + JsonList(fragments);
    if (gloss) out += ",\"glosses\":" + JsonList(Glosses(fragments));
    out += "}";
  }
  out += "],\"sequence\":" + JsonList(reading.heard);
  if (gloss) out += ",\"glosses\":" + JsonList(Glosses(reading.heard));
  return out + "}\n";
}

int ListInventory(const Options& options) {
  std::vector<std::u16string> names = Inventory(options.triads);
  std::string out;
  if (options.json) {
    out = "{\"names\":" + JsonList(names);
    if (options.gloss) out += ",\"glosses\":" + JsonList(Glosses(names));
    out += "}\n";
  } else {
    for (const std::u16string& name : names) {
      out += Utf8(name);
      if (options.gloss) out += "\t" + Utf8(Gloss(name));
      out += "\n";
    }
  }
  Print(out);
  return 0;
}

// A recording's file: folder/name.wav. Names whose sound part cannot be a
// file name (a "/" in it) have none.
bool HasRecording(const std::filesystem::path& folder,
                  const std::u16string& name) {
  std::size_t slash = name.find(u'\\');
  if (slash == std::u16string::npos) return false;
  std::u16string sound = name.substr(slash + 1);
#if defined(_WIN32)
  constexpr std::u16string_view kNotInFileNames = u"\\/:*?\"<>|";
#else
  constexpr std::u16string_view kNotInFileNames = u"/";
#endif
  if (sound.empty() || sound.find_first_of(kNotInFileNames) != sound.npos) {
    return false;
  }
  std::error_code error;
  return std::filesystem::is_regular_file(
      folder / std::filesystem::path(name.substr(0, slash)) /
          std::filesystem::path(sound + u".wav"),
      error);
}

int CheckSounds(const Options& options) {
  std::filesystem::path folder(host::FromUtf8(options.sound_folder));
  std::error_code error;
  if (!std::filesystem::is_directory(folder, error)) {
    return Refuse(options.sound_folder + " is not a folder");
  }
  std::vector<std::u16string> names = Inventory(options.triads);
  std::string out;
  int missing = 0;
  for (const std::u16string& name : names) {
    if (HasRecording(folder, name)) continue;
    out += Utf8(name) + "\n";
    ++missing;
  }
  Print(out);
  std::fprintf(
      stderr, "speak: %d of %d fragment names have no recording in %s\n",
      missing, static_cast<int>(names.size()), options.sound_folder.c_str());
  return missing == 0 ? 0 : kFailure;
}

// Speaks `text` with espeak-ng's Dutch voice into `file`, without a shell.
int WriteWav(const std::string& file, std::string text) {
#if defined(_WIN32)
  (void)file;
  (void)text;
  return Refuse(
      "--wav is not available in the Windows build");  // refused earlier
#else
  // A text that starts with "-" would be taken for an option.
  text.insert(0, " ");
  std::vector<std::string> args = {"espeak-ng", "-v", "nl", "-w", file, text};
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t child;
  int spawned =
      posix_spawnp(&child, "espeak-ng", nullptr, nullptr, argv.data(), environ);
  if (spawned != 0) {
    std::fprintf(stderr,
                 spawned == ENOENT
                     ? "speak: espeak-ng is not installed (apt-get install "
                       "espeak-ng); no WAV written\n"
                     : "speak: cannot run espeak-ng; no WAV written\n");
    return kFailure;
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, WIFEXITED(status) && WEXITSTATUS(status) == 127
                             ? "speak: espeak-ng is not installed; no WAV "
                               "written\n"
                             : "speak: espeak-ng failed; no WAV written\n");
    return kFailure;
  }
  return 0;
#endif
}

int Run(const std::vector<std::string>& args) {
  Options options;
  if (int status = ReadOptions(args, &options); status >= 0) return status;
#if defined(_WIN32)
  if (!options.wav.empty()) {
    return Refuse("--wav is not available in the Windows build");
  }
#endif
  if (options.inventory) return ListInventory(options);
  if (!options.sound_folder.empty()) return CheckSounds(options);

  std::vector<Input> inputs;
  for (std::size_t i = 0; i < options.formulas.size(); ++i) {
    inputs.push_back({options.formulas[i], "formula " + std::to_string(i + 1)});
  }
  if (inputs.empty() && !StandardInputIsTerminal()) {
    inputs = ReadStandardInput();
  }
  if (inputs.empty()) {
    return Refuse(
        "no formula given (as arguments, or one a line on standard input; "
        "see speak --help)");
  }

  // Every formula is parsed before anything is spoken or printed.
  std::vector<std::unique_ptr<host::Formula>> formulas;
  std::vector<host::Formula::Node> roots;
  std::string errors;
  ParseOptions parse_options;
  parse_options.style = options.digit_groups ? 2 : 0;
  for (const Input& input : inputs) {
    formulas.push_back(std::make_unique<host::Formula>());
    ParseError error;
    roots.push_back(Parse(input.text, *formulas.back(), &error, parse_options));
    if (roots.back() == nullptr) errors += ParseMessage(input, error);
  }
  if (!errors.empty()) {
    std::fputs(errors.c_str(), stderr);
    return kUsageError;
  }

  std::string path =
      options.module.empty() ? host::Module::DefaultPath() : options.module;
  std::string load_error;
  std::unique_ptr<host::Module> module = host::Module::Load(path, &load_error);
  if (module == nullptr) return Refuse(load_error);

  std::string out;
  std::string spoken;  // the glosses heard, for --wav
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    host::Formula& formula = *formulas[i];
    host::Formula::Node root = roots[i];
    module->OrderFormula(root);
    formula.Speak(root, module->PrepareSound, module->Sound);
    for (const std::string& fault : formula.ProtocolFaults()) {
      std::fprintf(stderr, "speak: %s: module wrote a text badly: %s\n",
                   inputs[i].where.c_str(), fault.c_str());
    }
    Reading reading{inputs[i].text, host::ReadInOrder(formula, root), {}};
    for (const host::ReadText& text : reading.texts) {
      for (std::u16string& fragment : SplitText(text.text)) {
        reading.heard.push_back(std::move(fragment));
      }
    }
    if (options.json) {
      out += JsonReport(reading, options.gloss);
    } else {
      if (i > 0) out += "\n";
      out += TextReport(reading, options.gloss);
    }
    if (!spoken.empty()) spoken += ". ";
    for (std::size_t k = 0; k < reading.heard.size(); ++k) {
      spoken += (k > 0 ? " " : "") + Utf8(Gloss(reading.heard[k]));
    }
  }
  Print(out);
  std::fflush(stdout);
  if (!options.wav.empty()) return WriteWav(options.wav, spoken);
  return 0;
}

}  // namespace
}  // namespace dutch::speak

int main(int argc, char** argv) {
  std::vector<std::string> args;
#if defined(_WIN32)
  // The arguments as UTF-16 from the system, then UTF-8 like everywhere.
  (void)argv;
  int count = 0;
  auto** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  for (int i = 1; wide != nullptr && i < count; ++i) {
    args.push_back(
        dutch::host::ToUtf8(reinterpret_cast<const char16_t*>(wide[i])));
  }
  if (wide != nullptr) LocalFree(wide);
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  SetConsoleOutputCP(CP_UTF8);
#else
  args.assign(argv + 1, argv + argc);
#endif
  (void)argc;
  return dutch::speak::Run(args);
}
