// The one UTF-8 codec of the test host and the tools. Strict: overlong
// forms, surrogate code points, values past U+10FFFF and cut-off sequences
// are never produced and never accepted as characters.
#ifndef HOST_UTF8_H_
#define HOST_UTF8_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace dutch::host {

// Decodes one character at `text[*at]` and advances `*at` past it. Returns
// the code point, or -1 for an ill-formed sequence, after which `*at` stands
// past its maximal ill-formed prefix (at least one byte).
long DecodeUtf8(std::string_view text, std::size_t* at);

// Appends `c` (a scalar value, not a surrogate) as UTF-8.
void AppendUtf8(char32_t c, std::string* out);

// UTF-8 of UTF-16. A lone surrogate becomes U+FFFD, so the result is always
// valid UTF-8.
std::string ToUtf8(std::u16string_view text);

// UTF-16 of UTF-8. Each ill-formed sequence becomes one U+FFFD.
std::u16string FromUtf8(std::string_view text);

// Whether `text` is valid UTF-8; if not, `*bad_offset` is the byte offset of
// the first ill-formed sequence.
bool IsValidUtf8(std::string_view text, std::size_t* bad_offset = nullptr);

}  // namespace dutch::host

#endif  // HOST_UTF8_H_
