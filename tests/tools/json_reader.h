// A small JSON reader for the tests of speak's --json output: objects,
// arrays, strings (with \" \\ \/ \n \t \uXXXX escapes), numbers, true,
// false and null.
#ifndef TESTS_TOOLS_JSON_READER_H_
#define TESTS_TOOLS_JSON_READER_H_

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/formula.h"

namespace dutch::testing {

struct Json {
  enum class Type { kNull, kBool, kNumber, kString, kArray, kObject };
  Type type = Type::kNull;
  bool boolean = false;
  double number = 0;
  std::string string;
  std::vector<Json> array;
  std::map<std::string, Json> object;

  const Json& operator[](const std::string& key) const {
    static const Json kMissing;
    auto found = object.find(key);
    return found == object.end() ? kMissing : found->second;
  }
  // The strings of an array of strings.
  std::vector<std::string> Strings() const {
    std::vector<std::string> out;
    for (const Json& item : array) out.push_back(item.string);
    return out;
  }
};

// Parses one JSON value that fills `text` (surrounding spaces allowed).
// Returns false on any syntax error.
inline bool ParseJson(std::string_view text, Json* out) {
  std::size_t at = 0;
  auto space = [&] {
    while (at < text.size() && (text[at] == ' ' || text[at] == '\n' ||
                                text[at] == '\r' || text[at] == '\t')) {
      ++at;
    }
  };
  auto literal = [&](std::string_view word) {
    if (text.substr(at, word.size()) != word) return false;
    at += word.size();
    return true;
  };
  auto string = [&](std::string* into) {
    if (at >= text.size() || text[at] != '"') return false;
    for (++at; at < text.size() && text[at] != '"'; ++at) {
      char c = text[at];
      if (c != '\\') {
        *into += c;
        continue;
      }
      if (++at >= text.size()) return false;
      char e = text[at];
      if (e == 'u') {
        if (at + 4 >= text.size()) return false;
        unsigned code = std::strtoul(
            std::string(text.substr(at + 1, 4)).c_str(), nullptr, 16);
        at += 4;
        *into += host::ToUtf8(std::u16string(1, static_cast<char16_t>(code)));
      } else {
        *into += e == 'n' ? '\n' : e == 't' ? '\t' : e;
      }
    }
    if (at >= text.size()) return false;
    ++at;
    return true;
  };
  // An explicit stack of open containers: no recursion.
  std::vector<Json*> open;
  Json root;
  bool expect_value = true;
  while (true) {
    space();
    if (expect_value) {
      Json value;
      Json* target;
      if (open.empty()) {
        target = &root;
      } else if (open.back()->type == Json::Type::kArray) {
        open.back()->array.emplace_back();
        target = &open.back()->array.back();
      } else {
        std::string key;
        if (!string(&key)) return false;
        space();
        if (!literal(":")) return false;
        space();
        target = &open.back()->object[key];
      }
      if (at >= text.size()) return false;
      char c = text[at];
      if (c == '{' || c == '[') {
        ++at;
        target->type = c == '{' ? Json::Type::kObject : Json::Type::kArray;
        open.push_back(target);
        space();
        if (at < text.size() && text[at] == (c == '{' ? '}' : ']')) {
          ++at;
          open.pop_back();
          expect_value = false;
        }
        continue;
      }
      if (c == '"') {
        target->type = Json::Type::kString;
        if (!string(&target->string)) return false;
      } else if (literal("true") || literal("false")) {
        target->type = Json::Type::kBool;
        target->boolean = text[at - 1] == 'e' && text[at - 2] == 'u';
      } else if (literal("null")) {
        target->type = Json::Type::kNull;
      } else {
        char* end = nullptr;
        std::string rest(text.substr(at, 64));
        target->number = std::strtod(rest.c_str(), &end);
        if (end == rest.c_str()) return false;
        target->type = Json::Type::kNumber;
        at += end - rest.c_str();
      }
      expect_value = false;
      continue;
    }
    if (open.empty()) break;
    char closer = open.back()->type == Json::Type::kObject ? '}' : ']';
    if (literal(",")) {
      expect_value = true;
    } else if (at < text.size() && text[at] == closer) {
      ++at;
      open.pop_back();
    } else {
      return false;
    }
  }
  space();
  if (at != text.size()) return false;
  *out = std::move(root);
  return true;
}

}  // namespace dutch::testing

#endif  // TESTS_TOOLS_JSON_READER_H_
