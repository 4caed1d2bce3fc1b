#include "tools/speak/reading/input.h"

#include "tools/speak/notation/notation.h"

namespace dutch::speak {

bool ParseInput(const FormulaInput& input, InputReading* result) {
  if (input.convert != nullptr) {
    MathmlOptions options;
    options.style = input.style;
    options.strict = input.strict;
    MathmlError error;
    result->root = input.convert(input.text, result->formula, &error, options,
                                 &result->warnings);
    result->text = OneLine(input.text);
    if (result->root == nullptr) {
      result->message = error.message;
      result->refusal = error.text;
      result->line = error.line;
      result->column = error.column;
    }
  } else {
    ParseOptions options;
    options.style = input.style;
    ParseError error;
    result->root = Parse(input.text, result->formula, &error, options);
    result->text = input.text;
    if (result->root == nullptr) {
      result->message = error.message;
      result->refusal = error.text;
      result->line = 1;
      result->column = error.column;
    }
  }
  return result->root != nullptr;
}

std::string MessageOf(const InputReading& read, Language language) {
  return read.refusal.key.empty() ? read.message
                                  : Render(read.refusal, language);
}

void ReadParsed(host::Module& module, InputReading* result) {
  result->reading =
      ReadFormula(module, result->formula, result->root, result->text);
}

bool ReadInput(host::Module& module, const FormulaInput& input,
               InputReading* result) {
  if (!ParseInput(input, result)) return false;
  ReadParsed(module, result);
  return true;
}

std::string RefusedMessage(const Reading& reading) {
  if (reading.refused.empty()) return "";
  return "a text longer than this host gives a text (" +
         std::to_string(host::Formula::kMaxTextSize - 1) +
         " characters): " + reading.refused.front();
}

}  // namespace dutch::speak
