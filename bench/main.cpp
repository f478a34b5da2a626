// The main of every benchmark program: the heap is configured as the
// application configures it, so that the figures are the application's.
#include <benchmark/benchmark.h>

#include "base/heap.h"

int main(int argc, char** argv) {
  base::configure_heap();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
