// The main of dutch_benchmarks.
#include <benchmark/benchmark.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

int main(int argc, char** argv) {
#if defined(__GLIBC__)
  // The large cases build and free texts of megabytes in every iteration.
  // By default glibc serves blocks that large with fresh pages from the
  // kernel and returns them on free, so that only the large cases would pay
  // page faults and page zeroing on every call. Keeping freed memory in the
  // heap makes every size measure the readers alike.
  mallopt(M_MMAP_MAX, 0);
  mallopt(M_TRIM_THRESHOLD, -1);
#endif
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
