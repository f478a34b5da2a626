#pragma once
// The first, header-only pass over an Ogg file: page layout, flags, sequence
// and lacing, so that damaged input fails before anything is decoded.

#include <expected>
#include <string_view>

#include "base/error.h"

namespace talvo_audio::validate {

std::expected<void, base::Error> check_ogg_structure(std::string_view bytes);

}  // namespace talvo_audio::validate
