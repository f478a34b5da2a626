#include "kelp/gpu/shaders/spirv.h"

#include <algorithm>
#include <cstring>

namespace kelp::gpu::shaders {
namespace {

constexpr std::uint32_t op_entry_point = 15;
constexpr std::size_t header_words = 5;

const std::uint32_t uber_vertex_words[] = {
#include <uber_vs.spv.inc>
};
const std::uint32_t uber_fragment_words[] = {
#include <uber_fs.spv.inc>
};
const std::uint32_t uber_springs_vertex_words[] = {
#include <uber_springs_vs.spv.inc>
};

// A literal string as SPIR-V words: UTF-8 with a terminating zero, padded to a word.
std::vector<std::uint32_t> literal(std::string_view s) {
  std::vector<std::uint32_t> out(s.size() / 4 + 1, 0);
  std::memcpy(out.data(), s.data(), s.size());
  return out;
}

// Words taken by the literal string starting at `words`.
std::size_t literal_words(std::span<const std::uint32_t> words) {
  for (std::size_t i = 0; i < words.size(); ++i) {
    if ((words[i] >> 24) == 0) return i + 1;  // little-endian: the last byte of a word holds the zero
  }
  return words.size();
}

}  // namespace

std::span<const std::uint32_t> compiled_uber_vertex() { return uber_vertex_words; }
std::span<const std::uint32_t> compiled_uber_fragment() { return uber_fragment_words; }

std::span<const std::uint32_t> uber_vertex_spirv() {
  static const std::vector<std::uint32_t> words = with_entry_name(compiled_uber_vertex(), "vs");
  return words;
}

std::span<const std::uint32_t> uber_fragment_spirv() {
  static const std::vector<std::uint32_t> words = with_entry_name(compiled_uber_fragment(), "fs");
  return words;
}

std::span<const std::uint32_t> uber_springs_vertex_spirv() {
  static const std::vector<std::uint32_t> words = with_entry_name(uber_springs_vertex_words, "vs_springs");
  return words;
}

std::vector<std::uint32_t> with_entry_name(std::span<const std::uint32_t> module, std::string_view name) {
  std::vector<std::uint32_t> out(module.begin(), module.begin() + std::min(module.size(), header_words));
  std::size_t i = header_words;
  while (i < module.size()) {
    const std::uint32_t count = module[i] >> 16;
    if (count == 0 || i + count > module.size()) break;  // malformed: copied as it is below
    const auto inst = module.subspan(i, count);
    if ((module[i] & 0xFFFF) == op_entry_point && count >= 4) {
      const std::size_t old_name = literal_words(inst.subspan(3));
      const auto renamed = literal(name);
      out.push_back(static_cast<std::uint32_t>(3 + renamed.size() + (count - 3 - old_name)) << 16 | op_entry_point);
      out.insert(out.end(), inst.begin() + 1, inst.begin() + 3);
      out.insert(out.end(), renamed.begin(), renamed.end());
      out.insert(out.end(), inst.begin() + 3 + static_cast<std::ptrdiff_t>(old_name), inst.end());
    } else {
      out.insert(out.end(), inst.begin(), inst.end());
    }
    i += count;
  }
  out.insert(out.end(), module.begin() + static_cast<std::ptrdiff_t>(std::min(i, module.size())), module.end());
  return out;
}

}  // namespace kelp::gpu::shaders
