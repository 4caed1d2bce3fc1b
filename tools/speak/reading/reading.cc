#include "tools/speak/reading/reading.h"

#include <algorithm>
#include <utility>

#include "tools/speak/reading/glossary.h"

namespace dutch::speak {

Reading ReadFormula(host::Module& module, host::Formula& formula,
                    host::Formula::Node root, std::string text) {
  module.OrderFormula(root);
  formula.Speak(root, module.PrepareSound, module.Sound);
  Reading reading{std::move(text),
                  host::ReadInOrder(formula, root),
                  {},
                  formula.ProtocolFaults(),
                  formula.RefusedTexts(),
                  SilentParts(root)};
  std::size_t fragments = 0;
  for (const host::ReadText& read : reading.texts) {
    fragments += std::count(read.text.begin(), read.text.end(), u',') + 1;
  }
  reading.heard.reserve(fragments);
  for (const host::ReadText& read : reading.texts) {
    for (std::u16string& fragment : SplitText(read.text)) {
      reading.heard.push_back(std::move(fragment));
    }
  }
  return reading;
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
