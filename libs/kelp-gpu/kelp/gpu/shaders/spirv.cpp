/*
 * Holds the uber shader's compiled SPIR-V words and hands them out as spans with the entry points
 * renamed to the names the pipelines ask for. The raw arrays pass through with_entry_name, which
 * rewrites the entry point instruction and copies the rest. Results are kept in function-local
 * statics, built on the first call, so the returned spans stay valid until the program's statics
 * are destroyed. Per-kind stages are looked up by kind number, and an empty span means that kind
 * has no stages compiled for it alone.
 */
#include "kelp/gpu/shaders/spirv.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace kelp::gpu::shaders {
namespace {

constexpr std::uint32_t op_entry_point = 15;
// Copied unchanged: a rename adds no ids, so the id bound in the header stays right.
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
// A kind with its own stages needs a vertex and fragment pair here and an entry at its own index
// in compiled_kinds; 4, 9, 12 and 13 have neither.
const std::uint32_t uber_vs_0_words[] = {
#include <uber_vs_0.spv.inc>
};
const std::uint32_t uber_fs_0_words[] = {
#include <uber_fs_0.spv.inc>
};
const std::uint32_t uber_vs_1_words[] = {
#include <uber_vs_1.spv.inc>
};
const std::uint32_t uber_fs_1_words[] = {
#include <uber_fs_1.spv.inc>
};
const std::uint32_t uber_vs_2_words[] = {
#include <uber_vs_2.spv.inc>
};
const std::uint32_t uber_fs_2_words[] = {
#include <uber_fs_2.spv.inc>
};
const std::uint32_t uber_vs_3_words[] = {
#include <uber_vs_3.spv.inc>
};
const std::uint32_t uber_fs_3_words[] = {
#include <uber_fs_3.spv.inc>
};
const std::uint32_t uber_vs_5_words[] = {
#include <uber_vs_5.spv.inc>
};
const std::uint32_t uber_fs_5_words[] = {
#include <uber_fs_5.spv.inc>
};
const std::uint32_t uber_vs_6_words[] = {
#include <uber_vs_6.spv.inc>
};
const std::uint32_t uber_fs_6_words[] = {
#include <uber_fs_6.spv.inc>
};
const std::uint32_t uber_vs_7_words[] = {
#include <uber_vs_7.spv.inc>
};
const std::uint32_t uber_fs_7_words[] = {
#include <uber_fs_7.spv.inc>
};
const std::uint32_t uber_vs_8_words[] = {
#include <uber_vs_8.spv.inc>
};
const std::uint32_t uber_fs_8_words[] = {
#include <uber_fs_8.spv.inc>
};
const std::uint32_t uber_vs_10_words[] = {
#include <uber_vs_10.spv.inc>
};
const std::uint32_t uber_fs_10_words[] = {
#include <uber_fs_10.spv.inc>
};
const std::uint32_t uber_vs_11_words[] = {
#include <uber_vs_11.spv.inc>
};
const std::uint32_t uber_fs_11_words[] = {
#include <uber_fs_11.spv.inc>
};

// A literal string as SPIR-V words: UTF-8 with a terminating zero, padded to a word.
std::vector<std::uint32_t> literal(std::string_view s) {
  // The extra word guarantees the terminating zero: "vs" takes 2/4+1 = 1 word, "vs_springs" 10/4+1
  // = 3, and a four-letter name 2, the second all zero.
  std::vector<std::uint32_t> out(s.size() / 4 + 1, 0);
  std::memcpy(out.data(), s.data(), s.size());
  return out;
}

// Words taken by the literal string starting at `words`.
std::size_t literal_words(std::span<const std::uint32_t> words) {
  for (std::size_t i = 0; i < words.size(); ++i) {
    if ((words[i] >> 24) == 0) return i + 1;  // little-endian: the last byte of a word holds the zero
  }
  // Without a terminator the name takes up the whole rest of the instruction.
  return words.size();
}

// The stages compiled for each kind, by kind (empty where a kind has no pipeline).
struct KindStages {
  std::span<const std::uint32_t> vertex;
  std::span<const std::uint32_t> fragment;
};
// Must stay equal to KIND_COUNT in pipelines.h.
constexpr std::size_t kind_slots = 14;
// The position is the kind number, so the empty entries must stay as placeholders. Kind 4 is empty
// because pipeline_kind sends gradients to kind 0.
const std::array<KindStages, kind_slots> compiled_kinds{{
    {uber_vs_0_words, uber_fs_0_words},
    {uber_vs_1_words, uber_fs_1_words},
    {uber_vs_2_words, uber_fs_2_words},
    {uber_vs_3_words, uber_fs_3_words},
    {},
    {uber_vs_5_words, uber_fs_5_words},
    {uber_vs_6_words, uber_fs_6_words},
    {uber_vs_7_words, uber_fs_7_words},
    {uber_vs_8_words, uber_fs_8_words},
    {},
    {uber_vs_10_words, uber_fs_10_words},
    {uber_vs_11_words, uber_fs_11_words},
    {},
    {},
}};

// Each kind's stages with their entry points renamed, made once when first asked for.
const std::array<std::vector<std::uint32_t>, 2 * kind_slots>& named_kinds() {
  // Initialising a local static is thread-safe, so concurrent first callers wait for one build.
  static const auto named = [] {
    std::array<std::vector<std::uint32_t>, 2 * kind_slots> out;
    for (std::size_t k = 0; k < kind_slots; ++k) {
      // The skipped vectors stay empty, which is what kind_stage then returns.
      if (compiled_kinds[k].vertex.empty()) continue;
      out[2 * k] = with_entry_name(compiled_kinds[k].vertex, "vs");
      out[2 * k + 1] = with_entry_name(compiled_kinds[k].fragment, "fs");
    }
    return out;
  }();
  return named;
}

// Stage 0 is vertex and 1 fragment, interleaved by kind: kind 5's fragment words sit at 2 * 5 + 1
// = 11. A kind out of range, ANY_KIND included, gives an empty span.
std::span<const std::uint32_t> kind_stage(int kind, std::size_t stage) {
  if (kind < 0 || static_cast<std::size_t>(kind) >= kind_slots) return {};
  return named_kinds()[2 * static_cast<std::size_t>(kind) + stage];
}

}  // namespace

std::span<const std::uint32_t> compiled_uber_vertex() { return uber_vertex_words; }
std::span<const std::uint32_t> uber_kind_vertex_spirv(int kind) { return kind_stage(kind, 0); }
std::span<const std::uint32_t> uber_kind_fragment_spirv(int kind) { return kind_stage(kind, 1); }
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

// Instructions refer to each other by id, not by word position, so one may change length without
// anything else being patched.
std::vector<std::uint32_t> with_entry_name(std::span<const std::uint32_t> module, std::string_view name) {
  std::vector<std::uint32_t> out(module.begin(), module.begin() + std::min(module.size(), header_words));
  std::size_t i = header_words;
  while (i < module.size()) {
    const std::uint32_t count = module[i] >> 16;
    // A zero count would also keep the loop from advancing.
    if (count == 0 || i + count > module.size()) break;  // malformed: copied as it is below
    const auto inst = module.subspan(i, count);
    if ((module[i] & 0xFFFF) == op_entry_point && count >= 4) {
      const std::size_t old_name = literal_words(inst.subspan(3));
      const auto renamed = literal(name);
      // The first word packs the length above the opcode, so it must be recomputed. With a
      // four-letter old name and three interface ids the count is 3 + 2 + 3 = 8; renamed to "vs"
      // it is 3 + 1 + 3 = 7.
      out.push_back(static_cast<std::uint32_t>(3 + renamed.size() + (count - 3 - old_name)) << 16 | op_entry_point);
      out.insert(out.end(), inst.begin() + 1, inst.begin() + 3);
      out.insert(out.end(), renamed.begin(), renamed.end());
      // The interface ids after the old name must follow the new one directly.
      out.insert(out.end(), inst.begin() + 3 + static_cast<std::ptrdiff_t>(old_name), inst.end());
    } else {
      out.insert(out.end(), inst.begin(), inst.end());
    }
    i += count;
  }
  // Adds nothing after a complete walk. The min covers a module shorter than the header, where i
  // already lies past the end.
  out.insert(out.end(), module.begin() + static_cast<std::ptrdiff_t>(std::min(i, module.size())), module.end());
  return out;
}

}  // namespace kelp::gpu::shaders
