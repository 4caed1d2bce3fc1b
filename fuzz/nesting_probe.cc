// Finds the deepest formula nesting that a built module survives on a
// 1 MiB stack, for numbering and for the two speech passes, level by level
// of one wrapper kind (a line inside a bracket inside a line, and so on).
//
// Every trial runs in a child process of its own, since running out of
// stack ends the process; the parent searches the depth by halving.
//
// Built from the root of the tree, with the test host's sources beside it,
// and given the module to probe:
//
//   g++ -m32 -O2 -std=c++20 -I. -ILANGUAGE/dutch -o /tmp/nesting_probe
//       fuzz/nesting_probe.cc host/formula.cc host/module.cc
//       host/small_stack.cc host/utf8.cc -ldl -pthread
//   /tmp/nesting_probe build/linux/bin/libdutch.so
//
//   i686-w64-mingw32-g++ -O2 -std=c++20 -static -I. -ILANGUAGE/dutch
//       -o /tmp/nesting_probe.exe (the same five sources)
//   scripts/wine-run /tmp/nesting_probe.exe build/windows/bin/dutch.dll
#include <cstdio>
#include <cstdlib>
#include <string>

#if defined(_WIN32)
#include <windows.h>
#endif

#include "host/formula.h"
#include "host/module.h"
#include "host/small_stack.h"

namespace dutch::probe {
namespace {

using host::Formula;
using Node = Formula::Node;

constexpr std::size_t kStack = 1 << 20;
constexpr int kMostLevels = 128000;  // 1000 doubled seven times

const char* const kShapes[] = {"bracket",   "fraction",   "power",
                               "sqrt",      "root",       "function",
                               "multiline", "singleline", "pair"};
constexpr int kShapeCount = sizeof kShapes / sizeof kShapes[0];

// `levels` wrappers of one shape around "x", in a root line.
Node Build(Formula& f, int shape, int levels) {
  Node inner = f.Character(u'x');
  for (int i = 0; i < levels; ++i) {
    auto line = [&] { return f.Line({inner}); };
    switch (shape) {
      case 0:
        inner = f.Bracket(line());
        break;
      case 1:  // a fraction in the numerator: the general form
        inner = f.Fraction(line(), f.Text(u"2"));
        break;
      case 2:  // an exponent that is no number
        inner = f.Power(line());
        break;
      case 3:
        inner = f.SquareRoot(line());
        break;
      case 4:
        inner = f.IndexedRoot(f.Text(u"3"), line());
        break;
      case 5:
        inner = f.Function(f.Character(u'f'), f.Argument({inner}));
        break;
      case 6:
        inner = f.MultiLine({line(), f.Text(u"1")});
        break;
      case 7:
        inner = f.SingleLine(line());
        break;
      default:  // numbered, but not spoken
        inner = f.Pair(inner, f.Inert());
        break;
    }
  }
  return f.Line({inner});
}

#if defined(_WIN32)
LONG WINAPI EndTrial(EXCEPTION_POINTERS*) {
  TerminateProcess(GetCurrentProcess(), 3);
  return EXCEPTION_EXECUTE_HANDLER;
}
#endif

// The child: builds the formula on the main thread, then runs `phase`
// ("order" or "speech") on a 1 MiB stack. Returns 0 when it got through.
int Trial(const std::string& module_path, int shape, int levels,
          const std::string& phase) {
#if defined(_WIN32)
  // A stack overflow ends the trial at once, with no error dialog or
  // debugger (Wine starts one for an unhandled exception).
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
  SetUnhandledExceptionFilter(EndTrial);
#endif
  std::string error;
  std::unique_ptr<host::Module> module =
      host::Module::Load(module_path, &error);
  if (module == nullptr) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  Formula formula;
  Node root = Build(formula, shape, levels);
  if (phase == "order") {
    host::RunOnStack(kStack, [&] { module->OrderFormula(root); });
  } else {
    formula.ResetSpeech();
    host::RunOnStack(kStack, [&] { module->PrepareSound(root); });
    formula.AllocateBuffers();
    host::RunOnStack(kStack, [&] { module->Sound(root); });
  }
  return 0;
}

bool Survives(const std::string& self, const std::string& module_path,
              int shape, int levels, const char* phase) {
  std::string command = "\"" + self + "\" \"" + module_path + "\" " +
                        std::to_string(shape) + " " + std::to_string(levels) +
                        " " + phase;
#if defined(_WIN32)
  // cmd.exe drops the first and the last quote of the line: give it two.
  command = "\"" + command + " >NUL 2>&1\"";
#else
  command += " >/dev/null 2>&1";
#endif
  return std::system(command.c_str()) == 0;
}

// The deepest level count that survives, or kMostLevels if that does.
int Deepest(const std::string& self, const std::string& module_path, int shape,
            const char* phase) {
  int good = 0;
  int bad = 1000;
  while (bad <= kMostLevels && Survives(self, module_path, shape, bad, phase)) {
    good = bad;
    bad *= 2;
  }
  if (bad > kMostLevels) return good;
  while (bad - good > 1) {
    const int middle = good + (bad - good) / 2;
    (Survives(self, module_path, shape, middle, phase) ? good : bad) = middle;
  }
  return good;
}

}  // namespace
}  // namespace dutch::probe

int main(int argc, char** argv) {
  using namespace dutch::probe;
  if (argc == 5) {
    return Trial(argv[1], std::atoi(argv[2]), std::atoi(argv[3]), argv[4]);
  }
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s MODULE\n", argv[0]);
    return 2;
  }
  if (Trial(argv[1], 0, 1, "speech") != 0) return 2;
  std::string self = argv[0];
#if defined(_WIN32)
  char path[MAX_PATH];
  self.assign(path, GetModuleFileNameA(nullptr, path, MAX_PATH));
#endif
  std::printf("deepest nesting on a 1 MiB stack, in levels\n");
  std::printf("%-11s %9s %9s\n", "wrapper", "numbering", "speech");
  for (int shape = 0; shape < kShapeCount; ++shape) {
    const int order = Deepest(self, argv[1], shape, "order");
    const int speech = Deepest(self, argv[1], shape, "speech");
    auto shown = [](int levels) {
      return (levels >= kMostLevels ? ">=" : "") + std::to_string(levels);
    };
    std::printf("%-11s %9s %9s\n", kShapes[shape], shown(order).c_str(),
                shown(speech).c_str());
    std::fflush(stdout);
  }
  return 0;
}
