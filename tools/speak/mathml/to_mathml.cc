#include "tools/speak/mathml/to_mathml.h"

#include <cstdio>
#include <string_view>
#include <vector>

#include "host/utf8.h"
#include "model/host_records.h"
#include "tools/speak/mathml/characters.h"
#include "tools/speak/notation/named_functions.h"

namespace dutch::speak {
namespace {

namespace m = dutch::model;
using host::Record;

constexpr std::string_view kNamespace = "http://www.w3.org/1998/Math/MathML";

const Record* At(const Record* record, m::Field<m::HostObject*> field) {
  return static_cast<const Record*>(record->Get(field));
}

std::vector<const Record*> ElementsOf(const Record* line) {
  std::vector<const Record*> out;
  m::Elements items = line->Get(m::line::kElements);
  for (int32_t i = 0; i < line->Get(m::line::kCount); ++i) {
    out.push_back(static_cast<const Record*>(items[i]));
  }
  return out;
}

char16_t CharOf(const Record* record) {
  return record->Get(m::character::kCharacter);
}
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsLetter(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
         (c >= 0xC0 && c != 0xD7 && c != 0xF7 && c < 0x2000) ||
         (c >= 0x2100 && c < 0x2200);
}
// What the reader takes for a degree sign as the exponent of a number.
bool IsDegreeRing(char16_t c) {
  return c == u'\u2218' || c == u'\u00B0' || c == u'\u02DA';
}
// What the reader takes for prime marks in an exponent made of them only.
bool IsPrimeLike(char16_t c) {
  return c == u'\'' || c == u'\u2032' || c == u'\u2033' || c == u'\u2034' ||
         c == u'\u2057';
}
bool IsCharacter(const Record* record, char16_t c) {
  return record->kind() == m::kCharacter && CharOf(record) == c;
}

// Characters that the reader would take for something else in an <mo>
// (another sign, an invisible operator, space), and the large operators,
// whose scripts the reader takes for limits: written in <mtext>.
bool ReadOtherwise(char16_t c) {
  const SignCharacter* sign = FindSignCharacter(c);
  if (sign != nullptr && sign->scope == SignScope::kOperator) return true;
  constexpr std::u16string_view kMapped =
      u"\u00A0\uFEFF\u202F\u205F\u2060\u3000"
      u"\u2211\u220F\u2210\u222B\u222C\u222D\u222E\u222F\u2230\u22C3\u22C2"
      u"\u2A01\u2A02";
  return kMapped.find(c) != std::u16string_view::npos ||
         (c >= 0x2000 && c <= 0x200A) || c == u' ' || c == u'\t' ||
         c == u'\n' || c == u'\r';
}

bool IsParenthesis(char16_t c) {
  return c == u'(' || c == u')' || c == u'[' || c == u']' || c == u'{' ||
         c == u'}' || c == u'|';
}

std::string Escaped(char16_t c) {
  switch (c) {
    case u'&':
      return "&amp;";
    case u'<':
      return "&lt;";
    case u'>':
      return "&gt;";
    case u'"':
      return "&quot;";
    default:
      break;
  }
  if (c == u'\t' || c == u'\n' || c == u'\r') {
    char ref[16];
    std::snprintf(ref, sizeof(ref), "&#x%X;", static_cast<unsigned>(c));
    return ref;
  }
  return host::ToUtf8(std::u16string(1, c));
}

// Whether XML can hold `c` at all (written or as a reference).
bool XmlHolds(char16_t c) {
  return (c >= 0x20 || c == u'\t' || c == u'\n' || c == u'\r') &&
         !(c >= 0xD800 && c < 0xE000) && c < 0xFFFE;
}

// A character XML cannot hold, in its place: marked as an error, with the
// code point as its text, so that the document stays well-formed.
std::string Unwritable(char16_t c) {
  char code[8];
  std::snprintf(code, sizeof(code), "%04X", static_cast<unsigned>(c));
  return "<merror><mtext>U+" + std::string(code) + "</mtext></merror>";
}

class Writer {
 public:
  Writer(const MathmlWriteOptions& options) : places_(options.places) {}

  std::string Math(const Record* root) {
    return "<math xmlns=\"" + std::string(kNamespace) + "\"" + Place(root, "") +
           ">" + Join(Pieces(root, "")) + "</math>";
  }

 private:
  // The place of `record` among its parent's parts, below `parent`.
  std::string PlaceOf(const Record* record, const std::string& parent) const {
    std::string order = std::to_string(record->Get(m::common::kOrder));
    return parent.empty() ? order : parent + "." + order;
  }
  std::string Place(const Record*, const std::string& place,
                    const char* slot = nullptr) const {
    if (!places_ || place.empty()) return "";
    return " data-place=\"" + place + (slot ? std::string(" ") + slot : "") +
           "\"";
  }

  static std::string Join(const std::vector<std::string>& pieces) {
    std::string out;
    for (const std::string& piece : pieces) out += piece;
    return out;
  }

  // A line as one element: its one piece, or an <mrow> of its pieces.
  // With places, the line's own place is on its <mrow>: the texts of a
  // numeric fraction or a root's index are the line's.
  std::string Group(const Record* line, const std::string& place) {
    std::vector<std::string> pieces = Pieces(line, place);
    if (pieces.size() == 1 && !places_) return pieces[0];
    return "<mrow" + Place(line, place) + ">" + Join(pieces) + "</mrow>";
  }

  static std::string Style(const Record* character) {
    int32_t style = character->Get(m::character::kNumberStyle);
    if (style == 0) return "";
    return " data-number-style=\"" + std::to_string(style) + "\"";
  }

  std::string Token(const char* tag, const Record* character,
                    const std::string& place, const std::string& extra,
                    const std::string& text) const {
    return std::string("<") + tag + extra + Style(character) +
           Place(character, place) + ">" + text + "</" + tag + ">";
  }

  // One element (piece) per element of `line`; a power or subscript wraps
  // the piece before it, its base.
  std::vector<std::string> Pieces(const Record* line,
                                  const std::string& place) {
    std::vector<const Record*> elements = ElementsOf(line);
    std::vector<std::string> pieces;
    for (std::size_t i = 0; i < elements.size(); ++i) {
      const Record* e = elements[i];
      std::string here = PlaceOf(e, place);
      if (e->kind() == m::kCharacter && IsDigit(CharOf(e))) {
        // A number: its digits, and one decimal comma between digits.
        std::string digits;
        std::size_t j = i;
        bool comma = false;
        int32_t style = e->Get(m::character::kNumberStyle);
        while (j < elements.size() && elements[j]->kind() == m::kCharacter &&
               elements[j]->Get(m::character::kNumberStyle) == style) {
          char16_t c = CharOf(elements[j]);
          bool digit_after =
              j + 1 < elements.size() &&
              elements[j + 1]->kind() == m::kCharacter &&
              IsDigit(CharOf(elements[j + 1])) &&
              elements[j + 1]->Get(m::character::kNumberStyle) == style;
          if (IsDigit(c)) {
            digits += static_cast<char>(c);
          } else if (c == u',' && !comma && digit_after) {
            comma = true;
            digits += ',';
          } else {
            break;
          }
          ++j;
        }
        pieces.push_back(Token("mn", elements[j - 1],
                               PlaceOf(elements[j - 1], place), "", digits));
        i = j - 1;
        continue;
      }
      if (e->kind() == m::kPower || e->kind() == m::kTwoLine) {
        // The base is the piece before; after another script it is empty,
        // so that a chain of powers stays flat (the reader reads a script
        // of an empty base as the script alone) and takes linear time.
        std::string base = "<mrow/>";
        bool after_script = i > 0 && (elements[i - 1]->kind() == m::kPower ||
                                      elements[i - 1]->kind() == m::kTwoLine);
        if (!pieces.empty() && !after_script) {
          base = std::move(pieces.back());
          pieces.pop_back();
        }
        pieces.push_back(Script(e, here, base));
        continue;
      }
      // A comma after a digit that is no decimal comma of the number
      // before: in <mtext>, where the reader takes no comma for a
      // separator.
      if (IsCharacter(e, u',') && i > 0 &&
          elements[i - 1]->kind() == m::kCharacter &&
          IsDigit(CharOf(elements[i - 1]))) {
        pieces.push_back(Token("mtext", e, here, "", ","));
        continue;
      }
      // A letter or prime right before "(" would make an application.
      if (IsCharacter(e, u'(') && i > 0 &&
          elements[i - 1]->kind() == m::kCharacter &&
          (IsLetter(CharOf(elements[i - 1])) ||
           CharOf(elements[i - 1]) == u'\u2032')) {
        pieces.push_back("<mo>&#x2062;</mo>");
      }
      pieces.push_back(Element(e, here));
    }
    return pieces;
  }

  std::string Script(const Record* e, const std::string& place,
                     const std::string& base) {
    if (e->kind() == m::kPower) {
      const Record* exponent = At(e, m::power::kExponent);
      std::vector<std::string> pieces =
          Pieces(exponent, PlaceOf(exponent, place));
      // A ring as the whole exponent, and an exponent of prime marks only,
      // stay a power: in <mtext>, where the reader takes no ring for the
      // degree sign and no mark for a prime.
      std::vector<const Record*> parts = ElementsOf(exponent);
      bool ring = parts.size() == 1 && parts[0]->kind() == m::kCharacter &&
                  IsDegreeRing(CharOf(parts[0]));
      bool primes = !parts.empty() && pieces.size() == parts.size();
      for (const Record* part : parts) {
        primes = primes && part->kind() == m::kCharacter &&
                 IsPrimeLike(CharOf(part));
      }
      if (ring || primes) {
        for (std::size_t i = 0; i < parts.size(); ++i) {
          pieces[i] = Token("mtext", parts[i],
                            PlaceOf(parts[i], PlaceOf(exponent, place)), "",
                            Escaped(CharOf(parts[i])));
        }
      }
      if (!places_ && pieces.size() == 1) {
        return "<msup>" + base + pieces[0] + "</msup>";
      }
      return "<msup>" + base + "<mrow" + Place(e, place) + ">" + Join(pieces) +
             "</mrow></msup>";
    }
    const Record* first = At(e, m::two_line::kFirst);
    const Record* second = At(e, m::two_line::kSecond);
    if (second->Get(m::line::kCount) == 0) {
      return "<msub>" + base + Group(first, PlaceOf(first, place)) + "</msub>";
    }
    return "<munderover>" + base + Group(first, PlaceOf(first, place)) +
           Group(second, PlaceOf(second, place)) + "</munderover>";
  }

  // A function of `name` (its elements) applied to `argument`; `place` is
  // the function's.
  std::string Function(const std::string& name, const Record* argument,
                       const std::string& place) {
    std::string inner = PlaceOf(argument, place);
    return "<mrow" + Place(nullptr, place) + ">" + name +
           "<mo>&#x2061;</mo><mrow" + Place(nullptr, inner) + "><mo>(</mo>" +
           Join(Pieces(argument, inner)) + "<mo>)</mo></mrow></mrow>";
  }

  std::string Element(const Record* e, const std::string& place) {
    int32_t kind = e->kind();
    if (kind >= m::kLineFunctionFirst && kind <= m::kLineFunctionLast) {
      return Named(kind, At(e, m::line_function::kPower), nullptr,
                   At(e, m::line_function::kArgument), place);
    }
    if (kind >= m::kBracketedFunctionFirst &&
        kind <= m::kBracketedFunctionLast) {
      const Record* bracket = At(e, m::bracketed_function::kArgument);
      return Named(kind, At(e, m::bracketed_function::kPower), nullptr,
                   At(bracket, m::bracket::kInner), place);
    }
    switch (kind) {
      case m::kCharacter: {
        char16_t c = CharOf(e);
        if (!XmlHolds(c)) return Unwritable(c);
        std::string text = Escaped(c);
        if (ReadOtherwise(c)) return Token("mtext", e, place, "", text);
        if (IsLetter(c)) return Token("mi", e, place, "", text);
        // The signs as documents print them; the reader maps them back.
        if (c == u'-') text = "\u2212";
        if (c == u'*') text = "\u22C5";
        return Token("mo", e, place,
                     IsParenthesis(c) ? " stretchy=\"false\"" : "", text);
      }
      case m::kBracket:
        return "<mrow" + Place(e, place) + "><mo" + Place(e, place, "open") +
               ">(</mo>" +
               Join(Pieces(At(e, m::bracket::kInner),
                           PlaceOf(At(e, m::bracket::kInner), place))) +
               "<mo" + Place(e, place, "close") + ">)</mo></mrow>";
      case m::kFraction: {
        const Record* num = At(e, m::fraction::kNumerator);
        const Record* den = At(e, m::fraction::kDenominator);
        return "<mfrac" + Place(e, place) + ">" +
               Group(num, PlaceOf(num, place)) +
               Group(den, PlaceOf(den, place)) + "</mfrac>";
      }
      case m::kSquareRoot: {
        const Record* radicand = At(e, m::square_root::kRadicand);
        return "<msqrt" + Place(e, place) + ">" +
               Join(Pieces(radicand, PlaceOf(radicand, place))) + "</msqrt>";
      }
      case m::kIndexedRoot: {
        const Record* radicand = At(e, m::indexed_root::kRadicand);
        const Record* index = At(e, m::indexed_root::kIndex);
        return "<mroot" + Place(e, place) + ">" +
               Group(radicand, PlaceOf(radicand, place)) +
               Group(index, PlaceOf(index, place)) + "</mroot>";
      }
      case m::kFunction: {
        const Record* name = At(e, m::function::kName);
        return Function(
            Token("mi", name, PlaceOf(name, place), "", Escaped(CharOf(name))),
            At(e, m::function::kArgument), place);
      }
      case m::kPrimedFunction: {
        const Record* name = At(e, m::primed_function::kName);
        const Record* primes = At(e, m::primed_function::kPrimes);
        std::string marks;
        for (int32_t i = 0; i < primes->Get(m::line::kCount); ++i) {
          marks += "\u2032";
        }
        const Record* argument = At(e, m::primed_function::kArgument);
        return Function("<msup>" +
                            Token("mi", name, PlaceOf(name, place), "",
                                  Escaped(CharOf(name))) +
                            "<mo" + Place(primes, PlaceOf(primes, place)) +
                            ">" + marks + "</mo></msup>",
                        argument, place);
      }
      case m::kSingleLine: {
        const Record* line = At(e, m::single_line::kLine);
        return "<mpadded" + Place(e, place) + ">" +
               Join(Pieces(line, PlaceOf(line, place))) + "</mpadded>";
      }
      case m::kMultiLine: {
        std::string rows;
        m::Elements lines = e->Get(m::multi_line::kLines);
        for (int32_t i = 0; i < e->Get(m::multi_line::kCount); ++i) {
          const Record* line = static_cast<const Record*>(lines[i]);
          rows += "<mtr><mtd>" + Join(Pieces(line, PlaceOf(line, place))) +
                  "</mtd></mtr>";
        }
        return "<mrow" + Place(e, place) +
               "><mo>{</mo><mtable columnalign=\"left\">" + rows +
               "</mtable></mrow>";
      }
      case m::kGrid: {
        int32_t rows = e->Get(m::kGridElement.rows);
        int32_t columns = e->Get(m::kGridElement.columns);
        m::Elements cells = e->Get(m::kGridElement.cells);
        // A table of one row between empty fences: the reader takes a
        // one-row table beside no fence for the formula of an alignment.
        std::string out = rows == 1 ? "<mrow><mo fence=\"true\"></mo>" : "";
        out += "<mtable" + Place(e, place) + ">";
        for (int32_t r = 0; r < rows; ++r) {
          out += "<mtr>";
          for (int32_t c = 0; c < columns; ++c) {
            const Record* cell =
                static_cast<const Record*>(cells[r * columns + c]);
            out += cell == nullptr
                       ? "<mtd/>"
                       : "<mtd>" + Join(Pieces(cell, PlaceOf(cell, place))) +
                             "</mtd>";
          }
          out += "</mtr>";
        }
        out += "</mtable>";
        return rows == 1 ? out + "<mo fence=\"true\"></mo></mrow>" : out;
      }
      case m::kEnclosure: {
        const Record* inner = At(e, m::enclosure::kInner);
        return "<menclose notation=\"box\"" + Place(e, place) + ">" +
               Join(Pieces(inner, PlaceOf(inner, place))) + "</menclose>";
      }
      case m::kBasedFunction: {
        const Record* bracket = At(e, m::based_function::kArgument);
        return Named(kind, At(e, m::based_function::kPower),
                     At(e, m::based_function::kBase),
                     At(bracket, m::bracket::kInner), place);
      }
      case m::kLinePair: {
        const Record* first = At(e, m::line_pair::kFirst);
        const Record* second = At(e, m::line_pair::kSecond);
        return "<mfrac linethickness=\"0\"" + Place(e, place) + ">" +
               Group(first, PlaceOf(first, place)) +
               Group(second, PlaceOf(second, place)) + "</mfrac>";
      }
      default:
        // A kind the notation and the reader never build: nothing to see.
        return "<mrow data-host-kind=\"" + std::to_string(kind) + "\"/>";
    }
  }

  // A named function: its name with its exponent (and base), the function
  // application and the argument in parentheses.
  std::string Named(int32_t kind, const Record* power, const Record* base,
                    const Record* argument, const std::string& place) {
    // The module speaks nothing inside: its parts carry no places.
    bool places = places_;
    places_ = false;
    std::string name = "<mi>" + std::string(NamedFunctionName(kind)) + "</mi>";
    const Record* line = At(power, m::power::kExponent);
    bool raised = line->Get(m::line::kCount) > 0;
    std::string exponent = raised ? Group(line, "") : "";
    if (base != nullptr) {
      name = raised ? "<msubsup>" + name + Group(base, "") + exponent +
                          "</msubsup>"
                    : "<msub>" + name + Group(base, "") + "</msub>";
    } else if (raised) {
      name = "<msup>" + name + exponent + "</msup>";
    }
    std::string inner = Join(Pieces(argument, ""));
    places_ = places;
    return "<mrow" + Place(nullptr, place) + ">" + name +
           "<mo>&#x2061;</mo><mrow><mo>(</mo>" + inner +
           "<mo>)</mo></mrow></mrow>";
  }

  bool places_;
};

}  // namespace

std::string ToMathml(const host::Formula& formula, host::Formula::Node root,
                     const MathmlWriteOptions& options) {
  (void)formula;
  return Writer(options).Math(root);
}

}  // namespace dutch::speak
