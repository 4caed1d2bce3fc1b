#include "tools/speak/mathml/stream.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace dutch::speak {
namespace {

bool IsSpaceByte(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Bytes a decision may look past the end of what is read: the longest
// markup the scan tells apart ("<![CDATA[", a prefixed "</math" name).
constexpr std::size_t kLookAhead = 64;
constexpr std::size_t kChunk = 65536;

// Whether a tag named math (any prefix) starts at `at`: "<math" or
// "</math", then a character that ends the name. `*cut` is set when the
// name runs to the end of `input`.
bool MathTag(std::string_view input, std::size_t at, bool closing, bool* cut) {
  std::size_t i = at + (closing ? 2 : 1);
  if (input.substr(at, closing ? 2 : 1) != (closing ? "</" : "<")) {
    return false;
  }
  std::size_t name_end = i;
  while (name_end < input.size() &&
         (std::isalnum(static_cast<unsigned char>(input[name_end])) ||
          input[name_end] == ':' || input[name_end] == '-' ||
          input[name_end] == '_' || input[name_end] == '.')) {
    ++name_end;
  }
  if (name_end == input.size()) *cut = true;
  std::string_view name = input.substr(i, name_end - i);
  std::size_t colon = name.rfind(':');
  if (colon != std::string_view::npos) name = name.substr(colon + 1);
  return name == "math";
}

// The ">" that ends the tag starting at `at`, past any ">" inside a quoted
// attribute value (alttext="x/>y"); npos when there is none.
std::size_t TagEnd(std::string_view input, std::size_t at) {
  char quote = 0;
  for (std::size_t j = at; j < input.size(); ++j) {
    if (quote != 0) {
      if (input[j] == quote) quote = 0;
    } else if (input[j] == '"' || input[j] == '\'') {
      quote = input[j];
    } else if (input[j] == '>') {
      return j;
    }
  }
  return std::string_view::npos;
}

// Line and column after `text`, from `*line` and `*column`.
void Count(std::string_view text, int* line, int* column) {
  for (char c : text) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (byte == '\n') {
      ++*line;
      *column = 1;
    } else if ((byte & 0xC0) != 0x80) {
      ++*column;
    }
  }
}

}  // namespace

std::size_t MathmlPieceEnd(std::string_view input, std::size_t start,
                           bool* open) {
  bool inside = false;
  bool cut = false;
  std::size_t i = start;
  auto ran_out = [&] {
    *open = true;
    return input.size();
  };
  while (i < input.size()) {
    if (input[i] != '<') {  // only markup decides anything
      i = input.find('<', i);
      if (i == std::string_view::npos) break;
    }
    std::string_view rest = input.substr(i);
    if (rest.starts_with("<!--") || rest.starts_with("<![CDATA[")) {
      std::string_view close = rest[2] == '-' ? "-->" : "]]>";
      std::size_t stop = input.find(close, i);
      if (stop == std::string_view::npos) return ran_out();
      i = stop + close.size();
      continue;
    }
    if (!inside && input[i] == '<' && i > start && input[start] != '<') {
      return i;  // stray text before a tag is a piece of its own
    }
    if (MathTag(input, i, false, &cut)) {
      if (cut) return ran_out();
      if (inside) return i;  // a new formula: the open one is never closed
      inside = true;
      std::size_t close = TagEnd(input, i);
      if (close == std::string_view::npos) return ran_out();
      i = close + 1;
      if (input[close - 1] == '/') return i;  // <math/>
      continue;
    }
    if (inside && MathTag(input, i, true, &cut)) {
      if (cut) return ran_out();
      std::size_t close = TagEnd(input, i);
      if (close == std::string_view::npos) return ran_out();
      return close + 1;
    }
    ++i;
  }
  // Text that may go on: a "<" or "<!-" at the very end decides nothing yet.
  return ran_out();
}

std::vector<MathmlPiece> SplitMathml(std::string_view input) {
  std::vector<MathmlPiece> pieces;
  int line = 1;
  int column = 1;
  std::size_t counted = 0;
  std::size_t i = input.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  while (i < input.size()) {
    while (i < input.size() && IsSpaceByte(input[i])) ++i;
    if (i >= input.size()) break;
    bool open = false;
    std::size_t end = MathmlPieceEnd(input, i, &open);
    Count(input.substr(counted, i - counted), &line, &column);
    counted = i;
    pieces.push_back({std::string(input.substr(i, end - i)), line, column});
    i = end;
  }
  return pieces;
}

bool MathmlStream::Fill() {
  if (end_) return false;
  // As much again as is held, so that the scans of a long formula, each
  // from its start, take time linear in its length.
  std::size_t size = buffer_.size();
  std::size_t chunk = std::max(kChunk, std::min(size, kMaxMathmlBytes));
  buffer_.resize(size + chunk);
  std::size_t got = std::fread(buffer_.data() + size, 1, chunk, in_);
  buffer_.resize(size + got);
  if (got == 0) end_ = true;
  return got > 0;
}

void MathmlStream::Consume(std::size_t offset) {
  Count(std::string_view(buffer_).substr(0, offset), &line_, &column_);
  buffer_.erase(0, offset);
}

void MathmlStream::PassOver(bool stray) {
  for (;;) {
    std::string_view text = buffer_;
    std::size_t end = std::string_view::npos;
    for (std::size_t at = text.find('<'); at != std::string_view::npos;
         at = text.find('<', at + 1)) {
      bool cut = false;
      if (stray) {
        end = at;
        break;
      }
      if (MathTag(text, at, true, &cut) && !cut) {
        std::size_t close = TagEnd(text, at);
        if (close != std::string_view::npos) end = close + 1;
        break;
      }
      if (cut) break;
    }
    if (end != std::string_view::npos) {
      Consume(end);
      return;
    }
    // Keep only what a tag cut at the end may still need.
    Consume(buffer_.size() > kLookAhead ? buffer_.size() - kLookAhead : 0);
    if (!Fill()) {
      Consume(buffer_.size());
      return;
    }
  }
}

bool MathmlStream::Next(MathmlPiece* piece) {
  for (;;) {
    if (!started_ && (buffer_.size() >= 3 || end_)) {
      if (std::string_view(buffer_).starts_with("\xEF\xBB\xBF")) Consume(3);
      started_ = true;
    }
    std::size_t start = 0;
    while (start < buffer_.size() && IsSpaceByte(buffer_[start])) ++start;
    if (!started_ || start == buffer_.size()) {
      Consume(start);
      if (!Fill()) {
        if (buffer_.empty()) return false;
      }
      continue;
    }
    Consume(start);
    bool open = false;
    std::size_t end = MathmlPieceEnd(buffer_, 0, &open);
    bool decided = !open && end + kLookAhead <= buffer_.size();
    if (decided || (end_ && buffer_.size() > 0)) {
      *piece = {buffer_.substr(0, end), line_, column_};
      Consume(end);
      return true;
    }
    if (buffer_.size() > kMaxMathmlBytes + kLookAhead) {
      // Too long for a formula: its start, then the rest passed over.
      *piece = {buffer_.substr(0, kMaxMathmlBytes + 1), line_, column_};
      bool stray = buffer_[0] != '<';
      Consume(kMaxMathmlBytes + 1);
      PassOver(stray);
      return true;
    }
    Fill();
  }
}

}  // namespace dutch::speak
