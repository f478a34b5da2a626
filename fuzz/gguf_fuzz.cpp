// Any byte string given to the GGUF reader and the model builder ends in a value or an error.
#include <cstddef>
#include <cstdint>
#include <span>

#include "silero_vad/gguf.h"
#include "silero_vad/model.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto file = silero_vad::Gguf::parse(std::as_bytes(std::span(data, size)));
  if (file) (void)silero_vad::Model::from_gguf(*file);
  return 0;
}
