#pragma once
// The fixed texts of libopus result codes, as the encoder and decoder report them.

#include <string>

namespace talvo_audio::encode {

std::string opus_error_text(int code);

}  // namespace talvo_audio::encode
