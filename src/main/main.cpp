// The talvo program. The command-line modes and the windowed application are
// not assembled yet, so every invocation answers with the usage line.
#include <cstdio>

int main(int, char**) {
  std::fputs(
      "usage: talvo [--check | --stats | --sign-in | --sign-out | --account | --list-inputs |\n"
      "              --check-microphone [device-id] | --transcribe-file path.wav |\n"
      "              --transcribe-stream-file path.wav [--rewrite] |\n"
      "              --encode-opus input.wav output.opus]\n"
      "talvo: no mode is available in this build yet\n",
      stderr);
  return 1;
}
