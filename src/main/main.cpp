// The talvo program.
#include "main/entry.h"

int main(int argc, char** argv) { return talvo::main::run_program(argc, argv); }
