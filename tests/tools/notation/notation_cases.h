// The formulas of the notation's tests and the records each builds, shared
// by the notation's tests and the MathML round trip over the same list.
#ifndef TESTS_TOOLS_NOTATION_NOTATION_CASES_H_
#define TESTS_TOOLS_NOTATION_NOTATION_CASES_H_

namespace dutch::speak {

struct BuildCase {
  const char* name;
  const char* formula;
  const char* records;
};

inline constexpr BuildCase kNotationCases[] = {
    {"typical request", "2\\frac{3}{4}+x^2", "[2frac[3][4]+xpow[2]]"},
    {"shorthand with spaces", "2 3/4 + x^2", "[2frac[3][4]+xpow[2]]"},
    {"shorthand numerator runs back", "23/4", "[frac[23][4]]"},
    {"no shorthand after a comma", "1,5/2", "[1,5/2]"},
    {"slash after a letter", "x/2", "[x/2]"},
    {"slash command between digits", "3\\slash 4", "[3/4]"},
    {"spaces join digits", "12 345", "[12345]"},
    {"signs", "a+b-c*d:e=f<g>h", "[a+b-c*d:e=f<g>h]"},
    {"relation commands", "x\\le y\\ge z\\ne w", "[x≤y≥z≠w]"},
    {"relations typed", "x≤y≥z≠w", "[x≤y≥z≠w]"},
    {"times and div", "a\\cdot b\\times c\\div d", "[a*b*c:d]"},
    {"factorial and comma", "n!,5", "[n!,5]"},
    {"letters of any script", "жπ", "[жπ]"},
    {"greek commands", "\\alpha\\Omega\\pi", "[αΩπ]"},
    {"escaped characters", "\\{\\}\\[\\]\\^\\&\\_", "[{}[]^&_]"},
    {"parentheses are characters", "(a+b)*c", "[(a+b)*c]"},
    {"left right is a bracket", "\\left( a \\right)", "[br[a]]"},
    {"square brackets are a bracket", "[a+1]", "[br[a+1]]"},
    {"square bracket group in a square fence", "\\left[[x]\\right.",
     "[[br[x]]"},
    // Only round fences are a bracket group; the others stay characters.
    {"absolute value", "\\left|x+1\\right|", "[|x+1|]"},
    {"square fence", "\\left[ 0,1 \\right]", "[[0,1]]"},
    {"brace fence", "\\left\\{ 1; 2 \\right\\}", "[{1;2}]"},
    {"half-open interval", "\\left[ 0; 1 \\right)", "[[0;1)]"},
    {"round fence closed by another", "\\left( a \\right]", "[(a]]"},
    {"empty fences leave nothing", "\\left. x \\right|_0", "[x|two[0][]]"},
    {"fences nest", "\\left|\\left(a\\right)\\right|", "[|br[a]|]"},
    {"equal bars stay apart", "\\left|x-1\\right|=\\left|x+1\\right|",
     "[|x-1|=|x+1|]"},
    // Degrees: a ring or degree sign raised after a number or a closing
    // bracket is the degree sign.
    {"degrees", "45^\\circ", "[45°]"},
    {"degrees in braces", "90^{ \\circ }+x", "[90°+x]"},
    {"degrees after a decimal", "22,5^°", "[22,5°]"},
    {"degrees after a bracket", "(a+b)^\\circ+[c]^{\\circ}", "[(a+b)°+br[c]°]"},
    {"degrees in a named argument", "\\sin 30^\\circ", "[fn30pow[][30°]]"},
    {"degrees in parentheses", "\\cos(60^\\circ)", "[fn31pow[][60°]]"},
    {"degree command", "180\\degree", "[180°]"},
    {"ring after a letter is a power", "x^\\circ", "[xpow[∘]]"},
    {"ring command", "f \\circ g", "[f∘g]"},
    // Vulgar fractions as documents write them.
    {"vulgar fractions", "x² − ¾ ≤ 1½", "[xpow[2]-frac[3][4]≤1frac[1][2]]"},
    {"every vulgar fraction", "¼½¾⅐⅑⅒⅓⅔⅕⅖⅗⅘⅙⅚⅛⅜⅝⅞",
     "[frac[1][4]frac[1][2]frac[3][4]frac[1][7]frac[1][9]frac[1][10]"
     "frac[1][3]frac[2][3]frac[1][5]frac[2][5]frac[3][5]frac[4][5]"
     "frac[1][6]frac[5][6]frac[1][8]frac[3][8]frac[5][8]frac[7][8]]"},
    {"vulgar fraction as an exponent", "x^½", "[xpow[frac[1][2]]]"},
    {"vulgar fraction is no function name", "½(x)", "[frac[1][2](x)]"},
    {"vulgar fraction in text stays", "\\text{½}", "[½]"},
    {"power of a group", "x^{n+1}", "[xpow[n+1]]"},
    {"power takes a whole number", "x^12", "[xpow[12]]"},
    {"power takes one letter", "x^ab", "[xpow[a]b]"},
    {"power takes a command", "e^\\pi", "[epow[π]]"},
    {"power of a bracket", "(x)^{-1}", "[(x)pow[-1]]"},
    {"square root", "\\sqrt{x+1}", "[sqrt[x+1]]"},
    {"indexed root", "\\sqrt[3]{x}", "[root[3][x]]"},
    {"empty fraction", "\\frac{}{}", "[frac[][]]"},
    // A display- or text-style fraction, as teachers' LaTeX writes them.
    {"display and text fractions", "2\\dfrac{3}{4}+\\tfrac{1}{2}x",
     "[2frac[3][4]+frac[1][2]x]"},
    {"function letters", "f(x)+g(2x)+h(t)", "[fnf[x]+fng[2x]+fnh[t]]"},
    {"argument keeps inner parens", "f((a)(b))", "[fnf[(a)(b)]]"},
    {"other letters are not functions", "a(b)", "[a(b)]"},
    {"space breaks an application", "f (x)", "[f(x)]"},
    {"one prime", "f'(x)", "[fnf[′][x]]"},
    {"two primes on any letter", "y''(x)", "[fny[′′][x]]"},
    {"prime without argument", "f'", "[f']"},
    {"fn command", "\\fn φ(t)", "[fnφ[t]]"},
    {"fn command with primes", "\\fn\\varphi'(t)", "[fnφ[′][t]]"},
    {"single line", "\\line{12}", "[single[12]]"},
    {"system", "\\cases{x=1 \\\\ y=2}", "[lines{[x=1][y=2]}]"},
    {"system environment, trailing break",
     "\\begin{cases} x&=1 \\\\ y=2 \\\\ \\end{cases}", "[lines{[x=1][y=2]}]"},
    {"empty system", "\\cases{}", "[lines{}]"},
    {"matrix", "\\matrix{1 & 2 \\\\ 3 & 4}", "[grid2x2{[1][2][3][4]}]"},
    {"matrix with empty and missing cells",
     "\\begin{matrix} a & & b \\\\ c \\end{matrix}", "[grid2x3{[a]-[b][c]--}]"},
    {"digit groups", "\\groups{1,2}+3", "[1²,²2²+3]"},
    {"grouping braces vanish", "{a}{}b", "[ab]"},
    {"spacing commands vanish", "a\\,b\\;c\\quad d", "[abcd]"},
    {"empty formula", "", "[]"},
    {"named function", "\\sin(x)", "[fn30pow[][x]]"},
    // An operator's name written out: a named function where it is one,
    // else its letters, as \max is read.
    {"operator name written out", "\\operatorname{ggd}(a,b)", "[ggd(a,b)]"},
    {"operator name of a named function", "\\operatorname{sin}(x)",
     "[fn30pow[][x]]"},
    {"starred operator name", "\\operatorname*{argmax} x", "[argmaxx]"},
    // What changes only the look: a style, where limits go, a font.
    {"style and font commands read as what they hold",
     "\\displaystyle\\mathrm{d}x+\\mathbf{v}+\\boldsymbol\\alpha", "[dx+v+α]"},
    {"where limits are drawn", "\\sum\\limits_k k", "[∑two[k][]k]"},
    {"named function with a power", "\\cos^2(x)+1", "[fn31pow[2][x]+1]"},
    {"argument without parentheses", "\\tan 2x+1", "[fn34pow[][2x]+1]"},
    {"argument in braces", "\\arcsin{x}", "[fn32pow[][x]]"},
    {"argument keeps its parentheses inside", "\\sin((x))", "[fn30pow[][(x)]]"},
    {"every trigonometric name",
     "\\arccos\\arctan\\arccot\\sec\\csc\\arcsec\\arccsc\\cot",
     "[fn33pow[][]fn36pow[][]fn37pow[][]fn38pow[][]fn39pow[][]fn40pow[][]"
     "fn41pow[][]fn35pow[][]]"},
    {"logarithm", "\\log(100)", "[fn28pow[]br[100]]"},
    {"natural logarithm", "\\ln x", "[fn29pow[]br[x]]"},
    {"logarithm with a base", "\\log_{2}(8)", "[fn27pow[][2]br[8]]"},
    {"base and power in either order", "\\log^2_b x", "[fn27pow[2][b]br[x]]"},
    {"script groups of a named function", "\\log_{n+1}^{2}(x)",
     "[fn27pow[2][n+1]br[x]]"},
    {"subscripts", "x_1+x_{n+1}", "[xtwo[1][]+xtwo[n+1][]]"},
    {"subscript then power", "x_i^2", "[xtwo[i][]pow[2]]"},
    // A byte-order mark, a no-break space and a thin space.
    {"byte-order mark and Unicode spaces",
     "\xEF\xBB\xBF"
     "1\u00A0"
     "2\u2009"
     "3",
     "[123]"},
    {"signs of documents", "3×4·5⋅6÷7−8", "[3*4*5*6:7-8]"},
    {"superscript digits", "x²+y³+z¹⁰", "[xpow[2]+ypow[3]+zpow[10]]"},
    {"text as it stands", "a\\text{×÷ −x}b", "[a×÷−xb]"},
    {"radical sign", "√2+√(x+1)+√{y}+√x",
     "[sqrt[2]+sqrt[x+1]+sqrt[y]+sqrt[x]]"},
    // Intervals keep the brackets typed; a comma and a space after a digit
    // separate two numbers.
    {"closed interval", "[-2, 5]", "[[-2single[,]5]]"},
    {"Dutch open interval", "x ∈ ⟨0, 3]", "[x∈⟨0single[,]3]]"},
    {"open at the right", "[a, b⟩", "[[a,b⟩]"},
    {"open interval", "⟨a; b⟩", "[⟨a;b⟩]"},
    {"half-open as written abroad", "(a, b]", "[(a,b]]"},
    {"square then round", "[0,5; 1)", "[[0,5;1)]"},
    {"interval as an argument", "f([0, x])", "[fnf[[0single[,]x]]]"},
    {"interval holding brackets", "[(1+a), 2]", "[[(1+a),2]]"},
    {"round group inside a bracket group", "[(a, b)]", "[br[(a,b)]]"},
    {"list of fractions", "1, 1/2, 3/4", "[1single[,]frac[1][2],frac[3][4]]"},
    {"no space: a decimal comma", "2,3/4", "[2,3/4]"},
};

}  // namespace dutch::speak

#endif  // TESTS_TOOLS_NOTATION_NOTATION_CASES_H_
