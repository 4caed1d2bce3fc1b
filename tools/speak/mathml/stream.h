// A stream of MathML split into its formulas as it is read, holding at most
// one formula of at most kMaxMathmlBytes (twice that while it is read) in
// memory.
#ifndef TOOLS_SPEAK_MATHML_STREAM_H_
#define TOOLS_SPEAK_MATHML_STREAM_H_

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

#include "tools/speak/mathml/from_mathml.h"

namespace dutch::speak {

// Where the formula that starts at `start` of `input` ends (MATHML.md,
// "Documents"): after its closing </math> tag, before the <math> of the
// next one when it is never closed, or before the next tag when it is stray
// text. `*open` is set when the text ran out first, so that the formula may
// go on in text not yet read.
std::size_t MathmlPieceEnd(std::string_view input, std::size_t start,
                           bool* open);

// The formulas of `in`, one at a time, as SplitMathml gives them. A formula
// that passes kMaxMathmlBytes is given as its first kMaxMathmlBytes + 1
// bytes, which FromMathml refuses, and the rest of it is read past without
// being kept, up to its closing </math> (or its next tag, for stray text):
// memory stays bounded whatever the input, an unclosed 1 GB element or
// comment included.
class MathmlStream {
 public:
  explicit MathmlStream(std::FILE* in) : in_(in) {}

  // The next formula; false after the last.
  bool Next(MathmlPiece* piece);

 private:
  // Appends up to one chunk of input to buffer_; false at its end.
  bool Fill();
  // Counts lines and columns over buffer_[0, offset) and drops those bytes.
  void Consume(std::size_t offset);
  // Reads past the rest of an oversized formula; `stray` for stray text.
  void PassOver(bool stray);

  std::FILE* in_;
  std::string buffer_;  // read, not yet given out
  bool end_ = false;    // the input has no more
  bool started_ = false;
  int line_ = 1;  // of buffer_'s first byte
  int column_ = 1;
};

}  // namespace dutch::speak

#endif  // TOOLS_SPEAK_MATHML_STREAM_H_
