// The talvo program.
#include "base/heap.h"
#include "kelp/windows/activation_token.h"
#include "main/app/app_windows.h"
#include "main/entry.h"

int main(int argc, char** argv) {
  // The launch's activation token leaves the environment before any thread runs.
  kelp::windows::activation::read_environment();
  base::configure_heap();
#ifdef TALVO_OPENS_WINDOW
  talvo::main::enable_app_windows();
#endif
  return talvo::main::run_program(argc, argv);
}
