#include "tools/speak/reading/reading.h"

#include <algorithm>
#include <utility>

namespace dutch::speak {

Reading ReadFormula(host::Module& module, host::Formula& formula,
                    host::Formula::Node root, std::string text) {
  module.OrderFormula(root);
  formula.Speak(root, module.PrepareSound, module.Sound);
  return {std::move(text), host::ReadInOrder(formula, root),
          formula.ProtocolFaults(), formula.RefusedTexts(), SilentParts(root)};
}

std::vector<std::u16string> Heard(const Reading& reading) {
  std::size_t fragments = 0;  // a text has at most one more than commas
  for (const host::ReadText& read : reading.texts) {
    fragments += std::count(read.text.begin(), read.text.end(), u',') + 1;
  }
  std::vector<std::u16string> heard;
  heard.reserve(fragments);
  ForEachHeard(reading, [&heard](const std::u16string& fragment) {
    heard.push_back(fragment);
  });
  return heard;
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

std::string PlaceOf(const host::ReadText& text) {
  std::string place = text.place.empty() ? "0" : text.place;
  if (text.slot != host::Slot::kOwn) {
    place += std::string(" ") + SlotName(text.slot);
  }
  return place;
}

}  // namespace dutch::speak
