#pragma once
// What ffmpeg is told to make of the raw frames of a --video run: the codec
// the file's extension picks, and the whole argument list.

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

namespace kelp::tooling::record {

enum class VideoCodec : std::uint8_t { h264, prores_4444, vp9 };

// By the extension, ASCII case ignored; the error names the path.
std::expected<VideoCodec, std::string> video_codec(const std::string& path);

// ffmpeg's arguments after the program name: raw RGBA frames of the size
// and rate on standard input, into `path` (a relative path that begins with
// "-" is passed as "./" and the path, so that it is not read as an option).
std::vector<std::string> ffmpeg_arguments(VideoCodec codec, const std::string& path, std::uint32_t width,
                                          std::uint32_t height, double fps);

// The shortest decimal that reads back as the same number (60, 29.97).
std::string shortest_decimal(double value);

}  // namespace kelp::tooling::record
