// One formula from its input to its reading: what `speak FORMULA`, the
// preview server's /api/read and `speak doc` share.
#ifndef TOOLS_SPEAK_READING_INPUT_H_
#define TOOLS_SPEAK_READING_INPUT_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/formula.h"
#include "host/module.h"
#include "tools/speak/mathml/from_mathml.h"
#include "tools/speak/messages/messages.h"
#include "tools/speak/reading/reading.h"

namespace dutch::speak {

struct FormulaInput {
  std::string_view text;  // the notation, or the formula's markup
  // Null: `text` is the notation. Else the converter of its markup
  // (FromMathml for MathML).
  host::Formula::Node (*convert)(
      std::string_view markup, host::Formula& formula, MathmlError* error,
      const MathmlOptions& options,
      std::vector<MathmlWarning>* warnings) = nullptr;
  int32_t style = 0;    // 2: every digit run as digit groups
  bool strict = false;  // refuse malformed markup rather than read it
};

// A formula's records and what became of them. Not copied: the reading
// points into the records.
struct InputReading {
  InputReading() = default;
  InputReading(const InputReading&) = delete;
  InputReading& operator=(const InputReading&) = delete;

  std::string text;  // the formula as reports name it (markup on one line)
  host::Formula formula;
  host::Formula::Node root = nullptr;  // null: the input was refused
  // Why it was refused: the message, and where, counted in `text` as
  // given (line 1 for the notation).
  std::string message;  // in English
  Message refusal;      // the same by key (no key: a message in English only)
  int line = 0;
  int column = 0;
  std::vector<MathmlWarning> warnings;  // malformed markup read leniently
  Reading reading;                      // set by ReadInput once parsed
};

// Why `read` was refused, in `language` where the message has a key.
std::string MessageOf(const InputReading& read, Language language);

// Parses `input` into `*result`; false when it is refused (root null,
// message set).
bool ParseInput(const FormulaInput& input, InputReading* result);

// The reading of a parsed `*result` through `module`.
void ReadParsed(host::Module& module, InputReading* result);

// ParseInput, then ReadParsed.
bool ReadInput(host::Module& module, const FormulaInput& input,
               InputReading* result);

// Why `reading` cannot be given to this host whole (a text the module
// measured too long), or empty.
std::string RefusedMessage(const Reading& reading);

}  // namespace dutch::speak

#endif  // TOOLS_SPEAK_READING_INPUT_H_
