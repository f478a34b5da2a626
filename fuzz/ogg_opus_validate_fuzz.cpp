// Feeds arbitrary bytes to the Ogg Opus validator: it must answer with a
// result or an error, never crash, hang or grow without bound. When the input
// validates, decoding must agree with the reported duration.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "talvo_audio/validate/ogg_opus_validate.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto info = talvo_audio::validate::validate_ogg_opus(bytes);
  if (info) {
    const auto samples = talvo_audio::validate::decode_ogg_opus(bytes);
    if (!samples || samples->size() > info->duration) std::abort();
  }
  return 0;
}
