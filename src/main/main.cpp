// The talvo program.
#include "base/heap.h"
#include "main/entry.h"

int main(int argc, char** argv) {
  base::configure_heap();
  return talvo::main::run_program(argc, argv);
}
