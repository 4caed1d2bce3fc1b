// A formula read through the module as the host reads it: numbered with
// OrderFormula, spoken with both passes, its texts taken in reading order.
#ifndef TOOLS_SPEAK_READING_READING_H_
#define TOOLS_SPEAK_READING_READING_H_

#include <string>
#include <vector>

#include "host/formula.h"
#include "host/module.h"
#include "tools/speak/reading/glossary.h"
#include "tools/speak/reading/silent.h"

namespace dutch::speak {

struct Reading {
  std::string formula;                // the input as given, UTF-8
  std::vector<host::ReadText> texts;  // in reading order
  std::vector<std::string> faults;    // protocol faults of the module
  std::vector<std::string> refused;   // texts too long for this host
  std::vector<SilentPart> silent;     // parts the module does not speak
};

// Numbers and speaks `root` of `formula` through `module`. The formula's
// records keep the texts, so `formula` must outlive the reading.
Reading ReadFormula(host::Module& module, host::Formula& formula,
                    host::Formula::Node root, std::string text);

// Calls `visit` with every fragment heard, in order: the fragments of each
// text (SplitText). A reading keeps its texts only, not a second copy of
// them in fragments.
template <typename Visit>
void ForEachHeard(const Reading& reading, Visit&& visit) {
  for (const host::ReadText& text : reading.texts) {
    for (const std::u16string& fragment : SplitText(text.text)) {
      visit(fragment);
    }
  }
}

// Every fragment heard, in order.
std::vector<std::u16string> Heard(const Reading& reading);

// A text's place as printed: "2.1", "3 open"; the root's own text is "0".
std::string PlaceOf(const host::ReadText& text);

// "own", "open" or "close".
const char* SlotName(host::Slot slot);

}  // namespace dutch::speak

#endif  // TOOLS_SPEAK_READING_READING_H_
