#pragma once
// The process entry: settles the configuration, then runs a command-line mode
// or starts the application.

namespace talvo::main {

// The process exit status: 0, or 1 after "Error: " and the error on standard error.
int run_program(int argc, char** argv);

}  // namespace talvo::main
