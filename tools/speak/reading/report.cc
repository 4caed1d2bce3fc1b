#include "tools/speak/reading/report.h"

#include <algorithm>

#include "host/utf8.h"
#include "tools/speak/reading/glossary.h"

namespace dutch::speak {
namespace {

std::vector<std::u16string> Glosses(const std::vector<std::u16string>& names) {
  std::vector<std::u16string> glosses;
  glosses.reserve(names.size());
  for (const std::u16string& name : names) glosses.push_back(Gloss(name));
  return glosses;
}

// Gathers the small pieces of a report and hands them on a few kilobytes
// at a time.
class Pieces {
 public:
  explicit Pieces(const ReportSink& sink) : sink_(sink) {}
  Pieces& operator<<(std::string_view text) {
    buffer_ += text;
    if (buffer_.size() >= kPiece) Flush();
    return *this;
  }
  void Flush() {
    if (!buffer_.empty()) sink_(buffer_);
    buffer_.clear();
  }

 private:
  static constexpr std::size_t kPiece = 16 * 1024;
  const ReportSink& sink_;
  std::string buffer_;
};

std::string Dump(const Json& json) {
  return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

Json TextObject(const host::ReadText& text, bool gloss) {
  std::vector<std::u16string> fragments = SplitText(text.text);
  Json item = {{"place", text.place},
               {"slot", SlotName(text.slot)},
               {"text", host::ToUtf8(text.text)},
               {"fragments", JsonStrings(fragments)}};
  if (gloss) item["glosses"] = JsonStrings(Glosses(fragments));
  return item;
}

Json SilentObject(const SilentPart& part) {
  return {{"place", part.place}, {"kind", part.kind}, {"form", part.form}};
}

// The JSON array of the fragments heard, each through `shown` (as
// JsonStrings writes it), one string at a time.
template <typename Shown>
void WriteHeard(const Reading& reading, Shown shown, Pieces& out) {
  out << "[";
  bool first = true;
  ForEachHeard(reading, [&](const std::u16string& name) {
    if (!first) out << ",";
    first = false;
    out << Dump(host::ToUtf8(shown(name)));
  });
  out << "]";
}

}  // namespace

const char* Version() { return DUTCH_VERSION; }

std::string TextReport(const Reading& reading, bool gloss) {
  std::string out;
  WriteTextReport(reading, gloss,
                  [&out](std::string_view piece) { out += piece; });
  return out;
}

void WriteTextReport(const Reading& reading, bool gloss,
                     const ReportSink& sink) {
  Pieces out(sink);
  out << reading.formula << "\n";
  std::size_t width = 7;  // "heard: " and "Dutch: " line up with the texts
  for (const host::ReadText& text : reading.texts) {
    width = std::max(width, PlaceOf(text).size());
  }
  width = std::min<std::size_t>(width, 24);  // deep places stick out instead
  auto column = [&](std::string label) {
    label.resize(std::max(label.size(), width) + 1, ' ');
    return "  " + label;
  };
  // Parts the module does not speak stand where they would be heard.
  std::size_t silent = 0;
  auto silent_line = [&] {
    const SilentPart& part = reading.silent[silent++];
    out << column(part.place) << "silent: " << part.form << ", kind "
        << std::to_string(part.kind) << ", not spoken by the module\n";
  };
  for (const host::ReadText& text : reading.texts) {
    while (silent < reading.silent.size() &&
           PlaceBefore(reading.silent[silent].place, text.place)) {
      silent_line();
    }
    out << column(PlaceOf(text)) << host::ToUtf8(text.text);
    if (gloss) {
      std::string words;
      for (const std::u16string& fragment : SplitText(text.text)) {
        words += (words.empty() ? "" : " | ") + host::ToUtf8(Gloss(fragment));
      }
      out << "  (" << words << ")";
    }
    out << "\n";
  }
  while (silent < reading.silent.size()) silent_line();
  // The heard line ends at its last character that is not a space (an
  // empty sequence, empty fragments): spaces wait until something follows.
  std::string label = column("heard:");
  std::size_t spaces = 0;
  auto heard = [&](std::string_view text) {
    const std::size_t last = text.find_last_not_of(' ');
    if (last == std::string_view::npos) {
      spaces += text.size();
      return;
    }
    out << std::string(spaces, ' ') << text.substr(0, last + 1);
    spaces = text.size() - last - 1;
  };
  heard(label);
  bool first = true;
  ForEachHeard(reading, [&](const std::u16string& name) {
    if (!first) heard(" ");
    first = false;
    heard(host::ToUtf8(name));
    if (gloss) heard(" (" + host::ToUtf8(Gloss(name)) + ")");
  });
  out << "\n";
  if (gloss) {
    // The fragments are glossed again rather than the words kept.
    out << column("Dutch:");
    bool empty = true;  // no Dutch word written yet
    ForEachHeard(reading, [&](const std::u16string& name) {
      const std::string word = host::ToUtf8(Gloss(name));
      if (!empty) out << " ";
      out << word;
      empty = empty && word.empty();
    });
    out << "\n";
  }
  out.Flush();
}

Json JsonStrings(const std::vector<std::u16string>& names) {
  Json list = Json::array();
  for (const std::u16string& name : names) list.push_back(host::ToUtf8(name));
  return list;
}

Json JsonReport(const Reading& reading, bool gloss) {
  Json texts = Json::array();
  for (const host::ReadText& text : reading.texts) {
    texts.push_back(TextObject(text, gloss));
  }
  Json silent = Json::array();
  for (const SilentPart& part : reading.silent) {
    silent.push_back(SilentObject(part));
  }
  const std::vector<std::u16string> heard = Heard(reading);
  Json report = {{"version", Version()},
                 {"formula", reading.formula},
                 {"texts", std::move(texts)},
                 {"silent", std::move(silent)},
                 {"sequence", JsonStrings(heard)}};
  if (gloss) report["glosses"] = JsonStrings(Glosses(heard));
  return report;
}

void WriteJsonReport(const Reading& reading, bool gloss, const Json& more,
                     const ReportSink& sink) {
  Pieces out(sink);
  out << "{\"version\":" << Dump(Version())
      << ",\"formula\":" << Dump(reading.formula) << ",\"texts\":[";
  for (std::size_t i = 0; i < reading.texts.size(); ++i) {
    if (i > 0) out << ",";
    out << Dump(TextObject(reading.texts[i], gloss));
  }
  out << "],\"silent\":[";
  for (std::size_t i = 0; i < reading.silent.size(); ++i) {
    if (i > 0) out << ",";
    out << Dump(SilentObject(reading.silent[i]));
  }
  out << "],\"sequence\":";
  auto as_is = [](const std::u16string& name) -> const std::u16string& {
    return name;
  };
  WriteHeard(reading, as_is, out);
  if (gloss) {
    out << ",\"glosses\":";
    WriteHeard(reading, Gloss, out);
  }
  for (const auto& member : more.items()) {
    out << "," << Dump(member.key()) << ":" << Dump(member.value());
  }
  out << "}\n";
  out.Flush();
}

Json JsonError(const std::string& formula, const std::string& message,
               int column, const std::string& key) {
  Json json = {{"version", Version()},
               {"formula", formula},
               {"error", {{"message", message}, {"column", column}}}};
  if (!key.empty()) json["error"]["key"] = key;
  return json;
}

Json JsonInventory(const std::vector<std::u16string>& names, bool gloss) {
  Json inventory = {{"version", Version()}, {"names", JsonStrings(names)}};
  if (gloss) inventory["glosses"] = JsonStrings(Glosses(names));
  return inventory;
}

std::string JsonLine(const Json& json) { return Dump(json) + "\n"; }

}  // namespace dutch::speak
