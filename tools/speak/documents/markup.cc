#include "tools/speak/documents/markup.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "tools/speak/documents/html_entities.h"

namespace dutch::speak::documents {
namespace {

// Elements whose content is text up to their end tag, never markup.
constexpr std::array<std::string_view, 8> kRawTextElements{
    "iframe", "noembed",  "noframes", "script",
    "style",  "textarea", "title",    "xmp"};

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool IsLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsAlphanumeric(char c) { return IsLetter(c) || (c >= '0' && c <= '9'); }

char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

bool StartsWithNoCase(std::string_view text, std::size_t at,
                      std::string_view prefix) {
  if (text.size() - at < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (Lower(text[at + i]) != prefix[i]) return false;
  }
  return true;
}

void AppendUtf8(char32_t c, std::string* out) {
  if (c < 0x80) {
    *out += static_cast<char>(c);
  } else if (c < 0x800) {
    *out += static_cast<char>(0xC0 | (c >> 6));
    *out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    *out += static_cast<char>(0xE0 | (c >> 12));
    *out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    *out += static_cast<char>(0xF0 | (c >> 18));
    *out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    *out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Whether XML can carry `c` (as a character or a reference).
bool XmlCharacter(char32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c < 0xD800) ||
         (c >= 0xE000 && c < 0xFFFE) || (c >= 0x10000 && c <= 0x10FFFF);
}

const HtmlEntity* FindEntity(std::string_view name) {
  auto found =
      std::lower_bound(kHtmlEntities.begin(), kHtmlEntities.end(), name,
                       [](const HtmlEntity& entity, std::string_view key) {
                         return entity.name < key;
                       });
  return found != kHtmlEntities.end() && found->name == name ? &*found
                                                             : nullptr;
}

// The reference at `text[at]` == '&': its characters appended to `out`
// and the bytes it takes returned, or 0 when it is no reference.
std::size_t DecodeReference(std::string_view text, std::size_t at,
                            std::string* out) {
  std::size_t i = at + 1;
  if (i < text.size() && text[i] == '#') {
    ++i;
    bool hex = i < text.size() && (text[i] == 'x' || text[i] == 'X');
    if (hex) ++i;
    std::size_t digits = i;
    uint32_t value = 0;
    for (; i < text.size(); ++i) {
      char c = Lower(text[i]);
      int digit = c >= '0' && c <= '9'          ? c - '0'
                  : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10
                                                : -1;
      if (digit < 0) break;
      // Past U+10FFFF it is no character, however many digits follow.
      value = std::min<uint32_t>(value * (hex ? 16 : 10) + digit, 0x110000);
    }
    if (i == digits) return 0;
    if (i < text.size() && text[i] == ';') ++i;
    AppendUtf8(XmlCharacter(value) ? value : 0xFFFD, out);
    return i - at;
  }
  std::size_t end = i;
  while (end < text.size() && IsAlphanumeric(text[end])) ++end;
  if (end == i) return 0;
  if (end < text.size() && text[end] == ';') {
    if (const HtmlEntity* entity = FindEntity(text.substr(i, end + 1 - i))) {
      *out += entity->character;
      return end + 1 - at;
    }
  }
  // The old names browsers take without ";": the longest that fits.
  for (std::size_t length = end - i; length > 0; --length) {
    if (const HtmlEntity* entity = FindEntity(text.substr(i, length))) {
      *out += entity->character;
      return length + 1;
    }
  }
  return 0;
}

}  // namespace

const std::string* Token::Attribute(std::string_view name) const {
  for (const auto& [key, value] : attributes) {
    if (key == name) return &value;
  }
  return nullptr;
}

std::string DecodeText(std::string_view raw) {
  std::string out;
  out.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size();) {
    if (raw[i] == '&') {
      if (std::size_t taken = DecodeReference(raw, i, &out); taken > 0) {
        i += taken;
        continue;
      }
    }
    if (raw[i] == '\0') {
      AppendUtf8(0xFFFD, &out);
    } else {
      out += raw[i];
    }
    ++i;
  }
  return out;
}

std::string EscapeXml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        // XML forbids the other C0 controls even as references.
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' &&
            c != '\r') {
          out += "\xEF\xBF\xBD";
        } else {
          out += c;
        }
    }
  }
  return out;
}

std::string LocalName(std::string_view name) {
  std::size_t colon = name.rfind(':');
  if (colon != std::string_view::npos) name.remove_prefix(colon + 1);
  std::string lower(name);
  for (char& c : lower) c = Lower(c);
  return lower;
}

std::pair<int, int> Positions::At(std::size_t offset) {
  offset = std::min(offset, text_.size());
  for (; at_ < offset; ++at_) {
    if (text_[at_] == '\n') {
      ++line_;
      column_ = 1;
    } else if ((static_cast<unsigned char>(text_[at_]) & 0xC0) != 0x80) {
      ++column_;
    }
  }
  return {line_, column_};
}

void MarkupScanner::SkipPast(std::string_view end) {
  std::size_t found = text_.find(end, at_);
  at_ = found == std::string_view::npos ? text_.size() : found + end.size();
}

void MarkupScanner::SkipRawText(std::string_view name) {
  // Up to "</name" followed by a space, "/" or ">", in any case (`name`
  // is in lower case).
  for (std::size_t at = at_; (at = text_.find("</", at)) != text_.npos;
       at += 2) {
    std::size_t after = at + 2 + name.size();
    if (StartsWithNoCase(text_, at + 2, name) &&
        (after == text_.size() || IsSpace(text_[after]) ||
         text_[after] == '/' || text_[after] == '>')) {
      at_ = at;
      return;
    }
  }
  at_ = text_.size();
}

bool MarkupScanner::ReadTag(Token* token) {
  // text_[at_] is "<" followed by a letter, or "</" by a letter.
  std::size_t i = at_ + 1;
  token->kind = Token::Kind::kStartTag;
  if (text_[i] == '/') {
    token->kind = Token::Kind::kEndTag;
    ++i;
  }
  std::size_t name = i;
  while (i < text_.size() && !IsSpace(text_[i]) && text_[i] != '/' &&
         text_[i] != '>') {
    ++i;
  }
  token->name = text_.substr(name, i - name);
  for (;;) {
    while (i < text_.size() && (IsSpace(text_[i]) || text_[i] == '/')) {
      token->self_closing = text_[i] == '/';
      ++i;
    }
    if (i >= text_.size()) return false;  // a tag cut off: none
    if (text_[i] == '>') break;
    token->self_closing = false;
    std::size_t key = i;
    // An attribute's name may start with "=" (HTML takes it as a letter).
    ++i;
    while (i < text_.size() && !IsSpace(text_[i]) && text_[i] != '/' &&
           text_[i] != '>' && text_[i] != '=') {
      ++i;
    }
    std::string attribute(text_.substr(key, i - key));
    while (i < text_.size() && IsSpace(text_[i])) ++i;
    std::string value;
    if (i < text_.size() && text_[i] == '=') {
      ++i;
      while (i < text_.size() && IsSpace(text_[i])) ++i;
      if (i >= text_.size()) return false;
      if (text_[i] == '"' || text_[i] == '\'') {
        std::size_t close = text_.find(text_[i], i + 1);
        if (close == text_.npos) return false;
        value = DecodeText(text_.substr(i + 1, close - i - 1));
        i = close + 1;
      } else {
        std::size_t start = i;
        while (i < text_.size() && !IsSpace(text_[i]) && text_[i] != '>') ++i;
        value = DecodeText(text_.substr(start, i - start));
      }
    }
    if (token->kind == Token::Kind::kStartTag &&
        token->Attribute(attribute) == nullptr) {
      token->attributes.emplace_back(std::move(attribute), std::move(value));
    }
  }
  at_ = i + 1;
  return true;
}

Token MarkupScanner::TextToken() {
  Token token;
  token.offset = at_;
  token.kind = Token::Kind::kText;
  std::size_t next = text_.find('<', at_ + 1);
  if (next == text_.npos) next = text_.size();
  token.raw = text_.substr(at_, next - at_);
  at_ = next;
  return token;
}

Token MarkupScanner::Next() {
  while (at_ < text_.size()) {
    Token token;
    token.offset = at_;
    if (text_[at_] != '<') return TextToken();
    std::string_view rest = text_.substr(at_);
    if (rest.starts_with("<!--")) {
      // "<!-->" and "<!--->" end at once, as in a browser.
      at_ += 2;
      if (rest.starts_with("<!-->")) {
        at_ += 3;
      } else if (rest.starts_with("<!--->")) {
        at_ += 4;
      } else {
        at_ += 2;
        SkipPast("-->");
      }
      continue;
    }
    if (rest.starts_with("<![CDATA[")) {
      at_ += 9;
      std::size_t close = text_.find("]]>", at_);
      if (close == text_.npos) close = text_.size();
      token.kind = Token::Kind::kCData;
      token.raw = text_.substr(at_, close - at_);
      at_ = std::min(close + 3, text_.size());
      return token;
    }
    if (rest.starts_with("<!") || rest.starts_with("<?") ||
        rest.starts_with("</>")) {
      SkipPast(">");
      continue;
    }
    bool tag = rest.size() > 1 &&
               (IsLetter(rest[1]) ||
                (rest.size() > 2 && rest[1] == '/' && IsLetter(rest[2])));
    // A "<" that opens nothing is text, as in "a < b".
    if (!tag) return TextToken();
    if (!ReadTag(&token)) {
      at_ = text_.size();
      break;
    }
    if (token.kind == Token::Kind::kStartTag && !token.self_closing) {
      std::string name = LocalName(token.name);
      if (std::find(kRawTextElements.begin(), kRawTextElements.end(), name) !=
          kRawTextElements.end()) {
        std::string lower(token.name);
        for (char& c : lower) c = Lower(c);
        SkipRawText(lower);
      }
    }
    return token;
  }
  Token end;
  end.offset = text_.size();
  return end;
}

}  // namespace dutch::speak::documents
