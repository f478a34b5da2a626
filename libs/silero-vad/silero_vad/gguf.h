#pragma once
// A bounds-checked reader of GGUF files: metadata values and F32 tensors.
// Every length and offset in the file is checked against the bytes that are
// there, so a damaged or hostile file is an error, never a crash.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace silero_vad {

struct GgufTensor {
  std::string name;
  // GGUF order: the innermost (fastest-varying) dimension first.
  std::vector<std::uint64_t> dims;
  std::vector<float> data;
};

class Gguf {
 public:
  static std::expected<Gguf, base::Error> parse(std::span<const std::byte> bytes);
  static std::expected<Gguf, base::Error> read_file(const std::string& path);

  const GgufTensor* tensor(std::string_view name) const;
  std::optional<std::string> text(std::string_view key) const;
  std::optional<std::uint64_t> number(std::string_view key) const;
  std::uint32_t version() const { return version_; }

 private:
  std::uint32_t version_ = 0;
  std::map<std::string, std::string, std::less<>> texts_;
  std::map<std::string, std::uint64_t, std::less<>> numbers_;
  std::map<std::string, GgufTensor, std::less<>> tensors_;
};

}  // namespace silero_vad
