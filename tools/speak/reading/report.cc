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

}  // namespace

const char* Version() { return DUTCH_VERSION; }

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
  // Parts the module does not speak stand where they would be heard.
  std::size_t silent = 0;
  auto silent_line = [&] {
    const SilentPart& part = reading.silent[silent++];
    out += column(part.place) + "silent: " + part.form + ", kind " +
           std::to_string(part.kind) + ", not spoken by the module\n";
  };
  for (const host::ReadText& text : reading.texts) {
    while (silent < reading.silent.size() &&
           PlaceBefore(reading.silent[silent].place, text.place)) {
      silent_line();
    }
    out += column(PlaceOf(text)) + host::ToUtf8(text.text);
    if (gloss) {
      std::string words;
      for (const std::u16string& fragment : SplitText(text.text)) {
        words += (words.empty() ? "" : " | ") + host::ToUtf8(Gloss(fragment));
      }
      out += "  (" + words + ")";
    }
    out += "\n";
  }
  while (silent < reading.silent.size()) silent_line();
  out += column("heard:");
  std::string dutch;
  for (std::size_t i = 0; i < reading.heard.size(); ++i) {
    if (i > 0) out += " ";
    out += host::ToUtf8(reading.heard[i]);
    if (gloss) {
      std::string word = host::ToUtf8(Gloss(reading.heard[i]));
      out += " (" + word + ")";
      dutch += (dutch.empty() ? "" : " ") + word;
    }
  }
  while (out.back() == ' ') out.pop_back();  // an empty sequence
  out += "\n";
  if (gloss) out += column("Dutch:") + dutch + "\n";
  return out;
}

Json JsonStrings(const std::vector<std::u16string>& names) {
  Json list = Json::array();
  for (const std::u16string& name : names) list.push_back(host::ToUtf8(name));
  return list;
}

Json JsonReport(const Reading& reading, bool gloss) {
  Json texts = Json::array();
  for (const host::ReadText& text : reading.texts) {
    std::vector<std::u16string> fragments = SplitText(text.text);
    Json item = {{"place", text.place},
                 {"slot", SlotName(text.slot)},
                 {"text", host::ToUtf8(text.text)},
                 {"fragments", JsonStrings(fragments)}};
    if (gloss) item["glosses"] = JsonStrings(Glosses(fragments));
    texts.push_back(std::move(item));
  }
  Json silent = Json::array();
  for (const SilentPart& part : reading.silent) {
    silent.push_back(
        {{"place", part.place}, {"kind", part.kind}, {"form", part.form}});
  }
  Json report = {{"version", Version()},
                 {"formula", reading.formula},
                 {"texts", std::move(texts)},
                 {"silent", std::move(silent)},
                 {"sequence", JsonStrings(reading.heard)}};
  if (gloss) report["glosses"] = JsonStrings(Glosses(reading.heard));
  return report;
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

std::string JsonLine(const Json& json) {
  return json.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}

}  // namespace dutch::speak
