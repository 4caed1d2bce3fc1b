// The messages speak shows people, in English and in Dutch: one table of
// stable keys, each with both texts. A message is built as its key and
// arguments where the fault is found, and made text in the language of the
// one who reads it (the CLI's --lang, the preview page's switch).
//
// Adding a message: add a row to kMessages in messages.cc (key, English,
// Dutch; arguments as {1}, {2}, ... in both texts), then build it with
// Message{"the.key", {args}}. The table test refuses a row that lacks a
// language or whose two texts take different arguments. Keys are part of
// the JSON output ("key" of an error or a warning): never rename one.
// The MathML reader's warnings (hyphenated, mathml/lenient.h) and refusals
// go under "mathml.", notation errors under "notation.", sound errors
// under "sound.".
#ifndef TOOLS_SPEAK_MESSAGES_MESSAGES_H_
#define TOOLS_SPEAK_MESSAGES_MESSAGES_H_

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dutch::speak {

enum class Language { kEnglish, kDutch };

// "en" or "nl"; nothing for any other code.
std::optional<Language> LanguageOf(std::string_view code);

struct MessageText {
  std::string_view key;
  std::string_view english;
  std::string_view dutch;
};

// One message: its key, the texts of its {1}, {2}, ... and the messages
// that follow it after a dash (a suggested fix).
struct Message {
  Message() = default;
  Message(std::string key, std::vector<std::string> args = {},
          std::vector<Message> then = {})
      : key(std::move(key)), args(std::move(args)), then(std::move(then)) {}

  std::string key;
  std::vector<std::string> args;
  std::vector<Message> then;
};

// Every row of the table, in its order.
const std::vector<MessageText>& MessageTable();

// The row of `key`, or null.
const MessageText* FindMessage(std::string_view key);

// `message` in `language`: its text with the arguments put in, then each
// following message after " — ". An unknown key is given as itself.
std::string Render(const Message& message, Language language);

}  // namespace dutch::speak

#endif  // TOOLS_SPEAK_MESSAGES_MESSAGES_H_
