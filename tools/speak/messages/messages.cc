#include "tools/speak/messages/messages.h"

#include <array>

namespace dutch::speak {
namespace {

// Every message speak shows a teacher or a program, by key. The Dutch is
// what a Dutch mathematics teacher reads on the preview page: plain words,
// the place and the fix; the notation's own spelling ({...}, \frac) stays.
constexpr std::array<MessageText, 84> kMessages{{
    // The notation (NOTATION.md).
    {"notation.invalid_utf8", "not valid UTF-8", "geen geldige UTF-8"},
    {"notation.control_character", "control character {1}",
     "stuurteken {1}: dat hoort niet in een formule"},
    {"notation.beyond_bmp",
     "a character beyond U+FFFF does not fit one host character",
     "dit teken (voorbij U+FFFF) past niet in één teken van de host; typ "
     "het als gewone letter of als commando"},
    {"notation.too_deep",
     "formula nested deeper than {1} groups; speak does not run it",
     "de formule is dieper genest dan {1} groepen; speak leest haar niet"},
    {"notation.never_closed", "\"{1}\" is never closed (expected {2})",
     "\"{1}\" wordt nergens gesloten (verwacht {2})"},
    {"notation.closes_nothing", "\"{1}\" closes nothing",
     "\"{1}\" sluit niets af"},
    {"notation.open_with", "type {1} before it", "zet er eerder {1} voor"},
    {"notation.open_square",
     "type \"[\" before it, or \"⟨\" or \"(\" for an interval open at the "
     "left",
     "zet er eerder \"[\" voor, of \"⟨\" of \"(\" voor een interval dat links "
     "open is"},
    {"notation.interval_separator",
     "an interval has a comma or semicolon between its ends: (a, b]",
     "een interval heeft een komma of puntkomma tussen zijn grenzen: (a, b]"},
    {"notation.mismatched",
     "expected {1} to close \"{2}\" from column {3}, found \"{4}\"",
     "\"{2}\" uit kolom {3} moet eerst gesloten worden met {1}, maar hier "
     "staat \"{4}\""},
    {"notation.backslash_at_end", "\"\\\" at the end of the formula",
     "\"\\\" aan het eind van de formule: er hoort een commando na"},
    {"notation.unknown_command", "unknown command {1}",
     "{1} is geen bekend commando"},
    {"notation.did_you_mean", "did you mean {1}?", "bedoelt u {1}?"},
    {"notation.frac_needs", "\\frac needs {numerator}{denominator}",
     "\\frac heeft {teller}{noemer} nodig"},
    {"notation.frac_needs_denominator",
     "\\frac needs {denominator} after {numerator}",
     "\\frac heeft na {teller} nog {noemer} nodig"},
    {"notation.sqrt_needs", "\\sqrt needs {radicand} or [index]{radicand}",
     "\\sqrt heeft {…} nodig met wat onder de wortel staat, of "
     "[index]{…}"},
    {"notation.sqrt_index_needs", "\\sqrt[index] needs {radicand}",
     "\\sqrt[index] heeft daarna {…} nodig met wat onder de wortel staat"},
    {"notation.radical_needs",
     "\"√\" needs a radicand: {...}, (...), a number or one character",
     "na \"√\" hoort wat onder de wortel staat: {...}, (...), een getal of "
     "één teken"},
    {"notation.needs_group", "{1} needs {...}", "{1} heeft {...} nodig"},
    {"notation.needs_letter", "{1} needs a letter: {1}{R}",
     "na {1} hoort een letter: {1}{R}"},
    {"notation.left_needs", "\\left needs a bracket: ( [ | . or \\{",
     "na \\left hoort een haakje: ( [ | . of \\{"},
    {"notation.right_needs", "\\right needs a bracket: ) ] | . or \\}",
     "na \\right hoort een haakje: ) ] | . of \\}"},
    {"notation.environment", "{1} takes {cases} or {matrix}",
     "{1} neemt {cases} of {matrix}"},
    {"notation.text_needs", "\\text needs {characters}",
     "\\text heeft {tekens} nodig"},
    {"notation.fn_needs_name", "\\fn needs a function name, then (argument)",
     "\\fn heeft een functienaam nodig en dan (argument)"},
    {"notation.fn_needs_argument", "\\fn needs (argument) right after the name",
     "\\fn heeft (argument) direct na de naam nodig"},
    {"notation.ampersand",
     "\"&\" separates cells of \\matrix only (\\& is the character)",
     "\"&\" scheidt alleen de cellen van een \\matrix (\\& is het teken zelf)"},
    {"notation.line_break",
     "\"\\\\\" separates the lines of \\cases or the rows of \\matrix only",
     "\"\\\\\" scheidt alleen de regels van \\cases of de rijen van "
     "\\matrix"},
    {"notation.script_takes", "{1} takes {...}, a number or one character",
     "{1} neemt {...}, een getal of één teken"},
    {"notation.needs_exponent", "{1} needs an exponent",
     "na {1} hoort een exponent"},
    {"notation.needs_subscript", "{1} needs a subscript",
     "na {1} hoort een index"},
    // MathML read by its evident meaning (mathml/lenient.h): {1} is the
    // element; the English is the reader's own warning, word for word.
    {"mathml.extra-invisible-child",
     "{1} holds an invisible operator as an extra child: read without it",
     "{1} bevat een onzichtbare operator als extra kind: gelezen zonder "
     "die operator"},
    {"mathml.cell-without-mtd",
     "{1} holds a cell without <mtd>: read as a cell of its own",
     "{1} bevat een cel zonder <mtd>: gelezen als een eigen cel"},
    {"mathml.bare-text", "{1} holds bare text: read as an operator <mo>",
     "{1} bevat losse tekst: gelezen als een operator <mo>"},
    {"mathml.script-without-script",
     "{1} holds its base only: read as the base without a script",
     "{1} bevat alleen het grondtal: gelezen als het grondtal zonder index "
     "of exponent"},
    {"mathml.empty-merror", "{1} is empty: left out (it marks nothing to read)",
     "{1} is leeg: weggelaten (het markeert niets om voor te lezen)"},
    // The MathML reader's refusals (MATHML.md); {1} is mostly an element,
    // as <mfrac>.
    {"mathml.invalid_utf8", "not valid UTF-8", "geen geldige UTF-8"},
    {"mathml.too_large",
     "the document takes more than 1 MiB; speak reads MathML of at most 1 "
     "MiB ({1} bytes)",
     "het document is groter dan 1 MiB; speak leest MathML van hoogstens 1 "
     "MiB ({1} bytes)"},
    {"mathml.doctype_entity",
     "the DOCTYPE declares an entity (<!ENTITY ...>); speak expands no "
     "declared entity",
     "de DOCTYPE declareert een entiteit (<!ENTITY ...>); speak vult geen "
     "zelf gedeclareerde entiteiten in"},
    {"mathml.lone_ampersand",
     "\"&\" begins no entity (write &amp; for the character)",
     "\"&\" begint geen entiteit (schrijf &amp; voor het teken zelf)"},
    {"mathml.unknown_entity",
     "unknown entity &{1}; (not one of the MathML entities speak knows)",
     "onbekende entiteit &{1}; (geen van de MathML-entiteiten die speak "
     "kent)"},
    {"mathml.not_well_formed", "not well-formed XML: {1}",
     "geen correcte XML: {1}"},
    {"mathml.too_deep",
     "elements nested deeper than {1}; speak does not run it",
     "de elementen zijn dieper genest dan {1}; speak leest het niet"},
    {"mathml.no_math", "not MathML: no <math> element",
     "geen MathML: er is geen <math>-element"},
    {"mathml.not_math_root", "not MathML: the document is <{1}>, not <math>",
     "geen MathML: het document is <{1}>, niet <math>"},
    {"mathml.second_element", "a second element <{1}> after the <math> element",
     "een tweede element <{1}> na het <math>-element"},
    {"mathml.text_outside", "not MathML: text outside the <math> element",
     "geen MathML: tekst buiten het <math>-element"},
    {"mathml.empty", "the formula is empty: nothing to read",
     "de formule is leeg: er is niets voor te lezen"},
    {"mathml.text_in_element",
     "text directly inside {1} (text belongs in <mi>, <mn>, <mo> or <mtext>)",
     "tekst direct in {1} (tekst hoort in <mi>, <mn>, <mo> of <mtext>)"},
    {"mathml.element_in_token",
     "{1} inside the token {2} (a token holds text "
     "only)",
     "{1} in het token {2} (een token bevat alleen tekst)"},
    {"mathml.control_character", "control character {1} in {2}",
     "stuurteken {1} in {2}: dat hoort niet in een formule"},
    {"mathml.beyond_bmp",
     "the character {1} in {2} does not fit one host "
     "character",
     "het teken {1} in {2} past niet in één teken van de host"},
    {"mathml.row_not_mtr", "{1} inside <mtable> (rows are <mtr>)",
     "{1} in <mtable> (rijen zijn <mtr>)"},
    {"mathml.cell_not_mtd", "{1} inside {2} (cells are <mtd>)",
     "{1} in {2} (cellen zijn <mtd>)"},
    {"mathml.children_mfrac",
     "{1} needs 2 children (numerator, denominator), found {2}",
     "{1} heeft 2 kinderen nodig (teller, noemer), maar heeft er {2}"},
    {"mathml.children_mroot",
     "{1} needs 2 children (radicand, index), found {2}",
     "{1} heeft 2 kinderen nodig (wat onder de wortel staat, de "
     "wortelexponent), maar heeft er {2}"},
    {"mathml.children_msup",
     "{1} needs 2 children (base, superscript), found {2}",
     "{1} heeft 2 kinderen nodig (grondtal, exponent), maar heeft er {2}"},
    {"mathml.children_msub",
     "{1} needs 2 children (base, subscript), found {2}",
     "{1} heeft 2 kinderen nodig (grondtal, index), maar heeft er {2}"},
    {"mathml.children_msubsup",
     "{1} needs 3 children (base, subscript, superscript), found {2}",
     "{1} heeft 3 kinderen nodig (grondtal, index, exponent), maar heeft er "
     "{2}"},
    {"mathml.children_munder",
     "{1} needs 2 children (base, underscript), found {2}",
     "{1} heeft 2 kinderen nodig (het teken, wat eronder staat), maar heeft "
     "er {2}"},
    {"mathml.children_mover",
     "{1} needs 2 children (base, overscript), found {2}",
     "{1} heeft 2 kinderen nodig (het teken, wat erboven staat), maar heeft "
     "er {2}"},
    {"mathml.children_munderover",
     "{1} needs 3 children (base, underscript, overscript), found {2}",
     "{1} heeft 3 kinderen nodig (het teken, wat eronder en wat erboven "
     "staat), maar heeft er {2}"},
    {"mathml.semantics_empty",
     "<semantics> holds no presentation before its annotations",
     "<semantics> bevat geen formule vóór de annotaties"},
    {"mathml.merror", "<merror>: the document marks this part as an error",
     "<merror>: het document markeert dit deel als fout"},
    {"mathml.outside_table", "{1} outside <mtable>", "{1} buiten <mtable>"},
    {"mathml.outside_multiscripts", "{1} outside <mmultiscripts>",
     "{1} buiten <mmultiscripts>"},
    {"mathml.multiscripts_base", "<mmultiscripts> needs a base first",
     "<mmultiscripts> heeft eerst een grondtal nodig"},
    {"mathml.multiscripts_pairs",
     "<mmultiscripts> needs its scripts in pairs (subscript, superscript; "
     "<none/> for a gap)",
     "<mmultiscripts> heeft de indices en exponenten in paren nodig (index, "
     "exponent; <none/> voor een lege plaats)"},
    {"mathml.elementary_layout",
     "{1} (elementary arithmetic layout) is not read; write the sum as a row",
     "{1} (opmaak voor cijferen onder elkaar) wordt niet gelezen; schrijf de "
     "som als rij"},
    {"mathml.content",
     "Content MathML {1} is not read; speak reads Presentation MathML",
     "Content MathML {1} wordt niet gelezen; speak leest Presentation "
     "MathML"},
    {"mathml.unknown_element", "unknown element {1}", "onbekend element {1}"},
    // Playback, on the preview page and with --bank.
    {"sound.none",
     "no sound: this build plays only a sound bank (speak serve --bank "
     "DIR); espeak-ng is in the Linux build",
     "geen geluid: deze versie speelt alleen een klankbank af (speak serve "
     "--bank MAP); espeak-ng zit in de Linux-versie"},
    {"sound.missing", "no sound for {1} of the fragments: {2}",
     "geen geluid voor {1} van de fragmenten: {2}"},
    {"sound.no_recording", "{1} has no recording ({2} is not in the bank)",
     "{1} heeft geen opname ({2} staat niet in de klankbank)"},
    {"sound.no_file", "{1} cannot be a file of a bank ({2})",
     "{1} kan geen bestand van een klankbank zijn ({2})"},
    {"sound.record_fix",
     "record them, or make placeholders with speak bank make",
     "neem die op, of maak voorlopige geluiden met speak bank make"},
    {"sound.failed", "no sound: {1}", "geen geluid: {1}"},
    {"sound.too_many_fragments",
     "the reading has {1} fragments; the sound of one request holds at "
     "most {2}",
     "de lezing heeft {1} fragmenten; één geluid bevat er hoogstens {2}"},
    {"sound.too_long",
     "the sound would last {1} s; the sound of one request lasts at most "
     "{2} s",
     "het geluid zou {1} s duren; één geluid duurt hoogstens {2} s"},
    {"sound.too_long_bound",
     "{1}; the sound of one request lasts at most {2} s",
     "{1}; één geluid duurt hoogstens {2} s"},
    {"sound.busy", "too many sounds are being made at once; try again",
     "er worden te veel geluiden tegelijk gemaakt; probeer het opnieuw"},
    // The command line.
    {"cli.parse_error", "{1}, column {2}: {3}", "{1}, kolom {2}: {3}"},
    {"cli.formula", "formula {1}", "formule {1}"},
    {"cli.line", "line {1}", "regel {1}"},
}};

std::string_view TextIn(const MessageText& row, Language language) {
  return language == Language::kDutch ? row.dutch : row.english;
}

// `text` with "{n}" replaced by args[n - 1]; other braces stay.
std::string Fill(std::string_view text, const std::vector<std::string>& args) {
  std::string out;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] == '{' && at + 2 < text.size() && text[at + 1] >= '1' &&
        text[at + 1] <= '9' && text[at + 2] == '}') {
      std::size_t index = static_cast<std::size_t>(text[at + 1] - '1');
      if (index < args.size()) out += args[index];
      at += 2;
      continue;
    }
    out += text[at];
  }
  return out;
}

}  // namespace

std::optional<Language> LanguageOf(std::string_view code) {
  if (code == "en") return Language::kEnglish;
  if (code == "nl") return Language::kDutch;
  return std::nullopt;
}

const std::vector<MessageText>& MessageTable() {
  static const std::vector<MessageText> table(kMessages.begin(),
                                              kMessages.end());
  return table;
}

const MessageText* FindMessage(std::string_view key) {
  for (const MessageText& row : kMessages) {
    if (row.key == key) return &row;
  }
  return nullptr;
}

std::string Render(const Message& message, Language language) {
  const MessageText* row = FindMessage(message.key);
  std::string out =
      row != nullptr ? Fill(TextIn(*row, language), message.args) : message.key;
  for (const Message& next : message.then) {
    out += " — " + Render(next, language);
  }
  return out;
}

}  // namespace dutch::speak
