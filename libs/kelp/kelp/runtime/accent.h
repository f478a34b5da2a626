#pragma once
// The system tint colours every runtime starts with: the accent for light and
// dark appearance, (0, 122, 255) and (10, 132, 255) in linear light, and the
// same two at half opacity.

#include <array>

#include "kelp/el/color.h"

namespace kelp::runtime {

inline constexpr std::array<el::Color, 2> kAccent{el::Color{0.0f, 0.194618f, 1.0f, 1.0f},
                                                  el::Color{0.003035f, 0.23074f, 1.0f, 1.0f}};
inline constexpr std::array<el::Color, 2> kAccentHalf{el::Color{0.0f, 0.194618f, 1.0f, 0.5f},
                                                      el::Color{0.003035f, 0.23074f, 1.0f, 0.5f}};

}  // namespace kelp::runtime
