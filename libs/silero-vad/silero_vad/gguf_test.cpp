/*
 * Builds small GGUF files in memory and checks what Gguf::parse and Model::from_gguf make of them.
 * Writer lays down raw fields, make_file and with_kv assemble them into files, and the tests pass
 * the result to the parser either whole or with a few bytes changed. Expected error messages are
 * compared word for word, so rewording one in the parser or the model loader means changing it
 * here as well. The byte offsets used for patching are worked out by hand from the layout
 * make_file writes, so the two must change together.
 */
#include "silero_vad/gguf.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "silero_vad/model.h"

namespace silero_vad {
namespace {

// A small GGUF writer for building valid and damaged files.
struct Writer {
  std::vector<std::byte> out;
  // Appends the bytes of `v` in host order. Callers spell out T because it fixes the width of the
  // field: a bare size() would be written as wide as size_t happens to be.
  template <class T>
  Writer& put(T v) {
    const auto* p = reinterpret_cast<const std::byte*>(&v);
    out.insert(out.end(), p, p + sizeof(T));
    return *this;
  }
  // A string is an eight-byte length followed by its characters with no terminator, so "key" takes
  // 11 bytes.
  Writer& str(const std::string& s) {
    put<std::uint64_t>(s.size());
    for (char c : s) out.push_back(static_cast<std::byte>(c));
    return *this;
  }
  // Pads with zeros up to a multiple of `a`, counted from the start of the file. A size that is
  // already a multiple gets nothing added.
  Writer& align(std::size_t a = 32) {
    while (out.size() % a) out.push_back(std::byte{0});
    return *this;
  }
};

struct TensorSpec {
  std::string name;
  std::vector<std::uint64_t> dims;
  // 0 is F32. make_file writes floats whatever this says, so another value changes only the
  // declared type.
  std::uint32_t type = 0;
};

// A version 3 file with one text key, one number key and the given F32 tensors, data 1, 2, 3...
std::vector<std::byte> make_file(const std::vector<TensorSpec>& tensors) {
  Writer w;
  w.put<std::uint32_t>(0x46554747).put<std::uint32_t>(3).put<std::uint64_t>(tensors.size()).put<std::uint64_t>(2);
  w.str("general.architecture").put<std::uint32_t>(8).str("silero-vad");
  w.str("silero-vad.sample_rate").put<std::uint32_t>(4).put<std::uint32_t>(16000);
  // Offsets count from the start of the data section, not of the file, so the first tensor is at
  // 0.
  std::uint64_t offset = 0;
  std::vector<std::uint64_t> sizes;
  for (const auto& t : tensors) {
    w.str(t.name).put<std::uint32_t>(t.dims.size());
    std::uint64_t n = 1;
    // Writes each dimension and multiplies up the element count in the same pass.
    for (auto d : t.dims) w.put<std::uint64_t>(d), n *= d;
    w.put<std::uint32_t>(t.type).put<std::uint64_t>(offset);
    sizes.push_back(n);
    // Rounds the byte size up to 32, in step with the align() after each tensor's data below. Six
    // floats take 24 bytes, so the next tensor starts at 32.
    offset += (n * 4 + 31) / 32 * 32;
  }
  w.align();
  // The value keeps counting across tensors, so a tensor read from the wrong offset shows up as
  // wrong numbers.
  float value = 1;
  for (auto n : sizes) {
    for (std::uint64_t i = 0; i < n; ++i) w.put<float>(value++);
    w.align();
  }
  return w.out;
}

std::vector<std::byte> header(std::uint32_t version, std::uint64_t tensors, std::uint64_t kvs) {
  Writer w;
  w.put<std::uint32_t>(0x46554747).put<std::uint32_t>(version).put<std::uint64_t>(tensors).put<std::uint64_t>(kvs);
  return w.out;
}

// A version 3 file with no tensors and a single entry named "key"; the callback writes the value's
// type and then its payload.
std::vector<std::byte> with_kv(const std::function<void(Writer&)>& value) {
  Writer w;
  w.out = header(3, 0, 1);
  w.str("key");
  value(w);
  // Room so that counts are judged against real bytes, not a bare end.
  for (int i = 0; i < 64; ++i) w.put<std::uint8_t>(0);
  return w.out;
}

TEST(Gguf, ReadsMetadataAndTensors) {
  auto file = Gguf::parse(make_file({{"a", {3, 2}}, {"b", {5}}}));
  ASSERT_TRUE(file) << file.error().full();
  EXPECT_EQ(file->version(), 3u);
  EXPECT_EQ(file->text("general.architecture"), "silero-vad");
  EXPECT_EQ(file->number("silero-vad.sample_rate"), 16000u);
  EXPECT_EQ(file->text("missing"), std::nullopt);
  const GgufTensor* a = file->tensor("a");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->dims, (std::vector<std::uint64_t>{3, 2}));
  EXPECT_EQ(a->data, (std::vector<float>{1, 2, 3, 4, 5, 6}));
  // The data of "a" ends at 6, so starting at 7 shows that the second tensor's offset was followed
  // past the padding.
  EXPECT_EQ(file->tensor("b")->data, (std::vector<float>{7, 8, 9, 10, 11}));
  EXPECT_EQ(file->tensor("c"), nullptr);
}

TEST(Gguf, RefusesDamagedFiles) {
  const auto good = make_file({{"a", {3, 2}}});
  // Overwrites bytes in a copy of `good` without changing its length, so a patched case differs
  // from a valid file in one field.
  auto patched = [&](std::size_t at, std::vector<std::byte> bytes) {
    auto out = good;
    std::memcpy(out.data() + at, bytes.data(), bytes.size());
    return out;
  };
  auto u64 = [](std::uint64_t v) {
    std::vector<std::byte> b(8);
    std::memcpy(b.data(), &v, 8);
    return b;
  };
  auto u32 = [](std::uint32_t v) {
    std::vector<std::byte> b(4);
    std::memcpy(b.data(), &v, 4);
    return b;
  };
  // Offsets into `good`: the tensor info starts after the header and both keys.
  const std::size_t info = 24 + (8 + 20 + 4 + 8 + 10) + (8 + 22 + 4 + 4);
  // The 8 and 1 are the length and the single letter of the name "a"; the 16 below is its two
  // dimensions. With `info` at 112 this gives dims_at 121, type_at 141 and offset_at 145.
  const std::size_t dims_at = info + 8 + 1;
  const std::size_t type_at = dims_at + 4 + 16;
  const std::size_t offset_at = type_at + 4;

  struct Case {
    std::string name;
    std::vector<std::byte> bytes;
    std::string error;
  };
  // Some numbers are picked to wrap in 64 bits. A first dimension of 1 << 62 times the second, 2,
  // times 4 bytes comes to 2^65, which wraps to 0, so a plain multiplication would let it pass as
  // tiny.
  const std::vector<Case> cases = {
      {"empty", {}, "not a GGUF file"},
      {"wrong magic", patched(0, u32(0x46554748)), "not a GGUF file"},
      {"version 1", patched(4, u32(1)), "unsupported GGUF version 1"},
      {"header cut short", std::vector<std::byte>(good.begin(), good.begin() + 12), "the GGUF file ends early"},
      {"huge key count", patched(16, u64(~0ull)), "the GGUF header counts more entries than the file holds"},
      {"huge tensor count", patched(8, u64(1ull << 40)), "the GGUF header counts more entries than the file holds"},
      {"key length past the end", patched(24, u64(1ull << 50)), "a GGUF string runs past the end of the file"},
      {"unknown value type", with_kv([](Writer& w) { w.put<std::uint32_t>(99); }), "a GGUF value has an unknown type"},
      {"array count past the end",
       with_kv([](Writer& w) { w.put<std::uint32_t>(9).put<std::uint32_t>(10).put<std::uint64_t>(1ull << 61); }),
       "a GGUF array runs past the end of the file"},
      {"arrays nested too deeply",
       with_kv([](Writer& w) {
         w.put<std::uint32_t>(9);
         // Each round declares an array whose single element is again an array, giving six more
         // levels inside the outer one.
         for (int i = 0; i < 6; ++i) w.put<std::uint32_t>(9).put<std::uint64_t>(1);
       }),
       "GGUF arrays are nested too deeply"},
      {"alignment not a power of two",
       with_kv([](Writer& w) {
         // Renames the key to general.alignment by building the entry afresh.
         w.out = header(3, 0, 1);
         w.str("general.alignment").put<std::uint32_t>(4).put<std::uint32_t>(24);
         for (int i = 0; i < 64; ++i) w.put<std::uint8_t>(0);
       }),
       "the GGUF alignment is not a power of two"},
      {"no dimensions", patched(dims_at, u32(0)), "the GGUF tensor a has an unsupported number of dimensions"},
      {"five dimensions", patched(dims_at, u32(5)), "the GGUF tensor a has an unsupported number of dimensions"},
      {"dimension larger than the file", patched(dims_at + 4, u64(1ull << 62)), "the GGUF tensor a is larger than the file"},
      {"zero dimension", patched(dims_at + 4, u64(0)), "the GGUF tensor a is larger than the file"},
      {"F16 tensor", patched(type_at, u32(1)), "the GGUF tensor a is not stored as F32"},
      {"misaligned offset", patched(offset_at, u64(4)), "the GGUF tensor a is not aligned"},
      {"data past the end", patched(offset_at, u64(1ull << 40)), "the GGUF tensor a runs past the end of the file"},
      {"data cut short", std::vector<std::byte>(good.begin(), good.end() - 16), "the GGUF tensor a runs past the end of the file"},
      {"tensor given twice", make_file({{"a", {2}}, {"a", {2}}}), "the GGUF tensor a is given twice"},
  };
  for (const auto& c : cases) {
    auto file = Gguf::parse(c.bytes);
    // Must stop the test rather than carry on, since error() may not be read from a result that
    // holds a value.
    ASSERT_FALSE(file) << c.name;
    EXPECT_EQ(file.error().message(), c.error) << c.name;
  }
}

TEST(Gguf, EveryTruncationIsAnError) {
  const auto good = make_file({{"a", {3, 2}}, {"b", {5}}});
  // The file is 256 bytes and the data of "b" starts at 224, so every prefix tried lacks that
  // tensor. The last 32 bytes are left out because they end in 12 bytes of padding, and a cut
  // there can still leave all the data in place.
  for (std::size_t n = 0; n < good.size() - 32; ++n) {
    EXPECT_FALSE(Gguf::parse(std::span(good).first(n))) << n;
  }
}

TEST(Gguf, UnreadablePathIsAnError) {
  auto file = Gguf::read_file("/nonexistent/model.gguf");
  ASSERT_FALSE(file);
  EXPECT_EQ(file.error().message(), "could not open /nonexistent/model.gguf");
}

TEST(Model, RefusesFilesWithoutTheNetworksTensors) {
  struct Case {
    std::vector<TensorSpec> tensors;
    std::string error;
  };
  // The messages depend on the order in which from_gguf looks tensors up: the STFT basis first,
  // then the first encoder weight. The architecture written by make_file matches, so that check
  // does not get in the way.
  const std::vector<Case> cases = {
      {{}, "the model has no tensor stft.forward_basis_buffer"},
      {{{"stft.forward_basis_buffer", {256, 1, 258}}}, "the model has no tensor encoder.0.reparam_conv.weight"},
      {{{"stft.forward_basis_buffer", {256, 258}}},
       "the model tensor stft.forward_basis_buffer has shape 256x258, expected 256x1x258"},
  };
  for (const auto& c : cases) {
    auto file = Gguf::parse(make_file(c.tensors));
    ASSERT_TRUE(file) << file.error().full();
    auto model = Model::from_gguf(*file);
    ASSERT_FALSE(model);
    EXPECT_EQ(model.error().message(), c.error);
  }
}

}  // namespace
}  // namespace silero_vad
