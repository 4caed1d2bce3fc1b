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
    {"nested brackets", "\\left[[x]\\right.", "[br[br[x]]]"},
    {"power of a group", "x^{n+1}", "[xpow[n+1]]"},
    {"power takes a whole number", "x^12", "[xpow[12]]"},
    {"power takes one letter", "x^ab", "[xpow[a]b]"},
    {"power takes a command", "e^\\pi", "[epow[π]]"},
    {"power of a bracket", "(x)^{-1}", "[(x)pow[-1]]"},
    {"square root", "\\sqrt{x+1}", "[sqrt[x+1]]"},
    {"indexed root", "\\sqrt[3]{x}", "[root[3][x]]"},
    {"empty fraction", "\\frac{}{}", "[frac[][]]"},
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
};

}  // namespace dutch::speak

#endif  // TESTS_TOOLS_NOTATION_NOTATION_CASES_H_
