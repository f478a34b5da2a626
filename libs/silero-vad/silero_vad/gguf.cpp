/*
 * Loads a GGUF model file into memory, accepting only versions 2 and 3 and only F32 tensors.
 * Parsing runs strictly forwards: header, key-value entries, tensor descriptions, then the aligned
 * data block. Counts, lengths and offsets from the file are checked against its real size before
 * they are used to allocate or copy, and the first problem ends the parse with an error. The
 * result owns copies of what it keeps, so lookups do not depend on the input bytes.
 */
#include "silero_vad/gguf.h"

#include <bit>
#include <cstring>
#include <fstream>
#include <iterator>

namespace silero_vad {
namespace {

// Numbers and tensor data are copied byte for byte with no swapping, which gives right values only
// on a little-endian machine.
static_assert(std::endian::native == std::endian::little, "GGUF data is read in place as little-endian");

constexpr std::uint32_t kMaxDims = 4;
// Bounds the recursion of read_value, so a file of arrays within arrays cannot exhaust the stack.
constexpr std::uint32_t kMaxArrayDepth = 4;
constexpr std::uint64_t kMaxAlignment = 1 << 16;

enum ValueType : std::uint32_t {
  kU8 = 0, kI8 = 1, kU16 = 2, kI16 = 3, kU32 = 4, kI32 = 5, kF32 = 6, kBool = 7,
  kString = 8, kArray = 9, kU64 = 10, kI64 = 11, kF64 = 12,
};
constexpr std::uint32_t kTensorF32 = 0;

base::Error fail(std::string text) { return base::Error(std::move(text)); }

// A cursor over the file's bytes that never reads past the end.
class Cursor {
 public:
  explicit Cursor(std::span<const std::byte> bytes) : bytes_(bytes) {}

  std::size_t position() const { return at_; }
  // Does not underflow, because at_ advances only after a check that the bytes are there.
  std::size_t remaining() const { return bytes_.size() - at_; }

  template <class T>
  std::expected<T, base::Error> read() {
    if (remaining() < sizeof(T)) return std::unexpected(fail("the GGUF file ends early"));
    T value;
    // Copied rather than read through a cast pointer, since values in the file may start at any
    // byte and need not be aligned for T.
    std::memcpy(&value, bytes_.data() + at_, sizeof(T));
    at_ += sizeof(T);
    return value;
  }

  std::expected<std::string, base::Error> string() {
    auto length = read<std::uint64_t>();
    if (!length) return std::unexpected(length.error());
    // The length is compared with the bytes left before the string is allocated, so a huge length
    // fails without a huge allocation.
    if (*length > remaining()) return std::unexpected(fail("a GGUF string runs past the end of the file"));
    std::string text(reinterpret_cast<const char*>(bytes_.data() + at_), *length);
    at_ += *length;
    return text;
  }

  std::expected<void, base::Error> skip(std::uint64_t count) {
    if (count > remaining()) return std::unexpected(fail("the GGUF file ends early"));
    at_ += count;
    return {};
  }

 private:
  std::span<const std::byte> bytes_;
  std::size_t at_ = 0;
};

// Returns nothing for strings and arrays, whose size varies, as well as for unknown types; callers
// have to tell these apart.
std::optional<std::uint64_t> scalar_size(std::uint32_t type) {
  switch (type) {
    case kU8: case kI8: case kBool: return 1;
    case kU16: case kI16: return 2;
    case kU32: case kI32: case kF32: return 4;
    case kU64: case kI64: case kF64: return 8;
    default: return std::nullopt;
  }
}

// Reads one value of `type`; integers that fit an unsigned 64-bit number and
// strings are kept, everything else is checked and skipped.
struct Value {
  // At most one of the two is set. Both stay empty for a value that was skipped.
  std::optional<std::string> text;
  std::optional<std::uint64_t> number;
};

// Moves the cursor past exactly one value, whatever its type, so the next entry can be read.
// Signed integers, booleans and floats take the default branch and are skipped by size.
std::expected<Value, base::Error> read_value(Cursor& in, std::uint32_t type, std::uint32_t depth) {
  Value value;
  switch (type) {
    case kString: {
      auto text = in.string();
      if (!text) return std::unexpected(text.error());
      value.text = std::move(*text);
      return value;
    }
    case kU8: if (auto v = in.read<std::uint8_t>()) value.number = *v; else return std::unexpected(v.error()); return value;
    case kU16: if (auto v = in.read<std::uint16_t>()) value.number = *v; else return std::unexpected(v.error()); return value;
    case kU32: if (auto v = in.read<std::uint32_t>()) value.number = *v; else return std::unexpected(v.error()); return value;
    case kU64: if (auto v = in.read<std::uint64_t>()) value.number = *v; else return std::unexpected(v.error()); return value;
    case kArray: {
      // Top-level values have depth 0 and each nested array adds 1, so arrays at depths 0 to 3 are
      // accepted.
      if (depth >= kMaxArrayDepth) return std::unexpected(fail("GGUF arrays are nested too deeply"));
      auto inner = in.read<std::uint32_t>();
      if (!inner) return std::unexpected(inner.error());
      auto count = in.read<std::uint64_t>();
      if (!count) return std::unexpected(count.error());
      if (auto size = scalar_size(*inner)) {
        // Dividing avoids overflow in count * size: with 100 bytes left and 8-byte elements, 12
        // pass and 13 fail. The product below is then known to fit.
        if (*count > in.remaining() / *size) return std::unexpected(fail("a GGUF array runs past the end of the file"));
        if (auto skipped = in.skip(*count * *size); !skipped) return std::unexpected(skipped.error());
        return value;
      }
      if (*inner != kString && *inner != kArray) return std::unexpected(fail("a GGUF value has an unknown type"));
      // Every string or array element takes at least 8 bytes.
      if (*count > in.remaining() / 8) return std::unexpected(fail("a GGUF array runs past the end of the file"));
      for (std::uint64_t i = 0; i < *count; ++i) {
        // Elements of varying size must be walked one by one to find the end of the array; their
        // contents are discarded.
        if (auto element = read_value(in, *inner, depth + 1); !element) return std::unexpected(element.error());
      }
      return value;
    }
    default: {
      auto size = scalar_size(type);
      if (!size) return std::unexpected(fail("a GGUF value has an unknown type"));
      if (auto skipped = in.skip(*size); !skipped) return std::unexpected(skipped.error());
      return value;
    }
  }
}

// One tensor description, held until the data block can be located. elements starts at 1 because
// it is a running product of dims, and offset counts from the start of the data block, not of the
// file.
struct TensorInfo {
  std::string name;
  std::vector<std::uint64_t> dims;
  std::uint64_t elements = 1;
  std::uint64_t offset = 0;
};

}  // namespace

// A failure at any point returns only the error; the partly filled Gguf is dropped.
std::expected<Gguf, base::Error> Gguf::parse(std::span<const std::byte> bytes) {
  Cursor in(bytes);
  auto magic = in.read<std::uint32_t>();
  if (!magic || *magic != 0x46554747u) return std::unexpected(fail("not a GGUF file"));
  Gguf file;
  auto version = in.read<std::uint32_t>();
  if (!version) return std::unexpected(version.error());
  if (*version != 2 && *version != 3) {
    return std::unexpected(fail("unsupported GGUF version " + std::to_string(*version)));
  }
  file.version_ = *version;
  auto tensor_count = in.read<std::uint64_t>();
  if (!tensor_count) return std::unexpected(tensor_count.error());
  auto kv_count = in.read<std::uint64_t>();
  if (!kv_count) return std::unexpected(kv_count.error());
  // Each entry takes at least 12 bytes (key length and type), each tensor at least 24.
  if (*kv_count > in.remaining() / 12 || *tensor_count > in.remaining() / 24) {
    // Stops absurd counts before the loops begin. Dividing the bytes left keeps the test free of
    // overflow.
    return std::unexpected(fail("the GGUF header counts more entries than the file holds"));
  }

  // The default when the file has no general.alignment entry. The value is used only after all
  // entries are read, so the position of that entry does not matter.
  std::uint64_t alignment = 32;
  for (std::uint64_t i = 0; i < *kv_count; ++i) {
    auto key = in.string();
    if (!key) return std::unexpected(key.error());
    auto type = in.read<std::uint32_t>();
    if (!type) return std::unexpected(type.error());
    auto value = read_value(in, *type, 0);
    if (!value) return std::unexpected(value.error());
    if (file.texts_.contains(*key) || file.numbers_.contains(*key)) {
      return std::unexpected(fail("the GGUF key " + *key + " is given twice"));
    }
    if (value->text) file.texts_.emplace(*key, std::move(*value->text));
    if (value->number) file.numbers_.emplace(*key, *value->number);
    if (*key == "general.alignment") {
      // A power of two shares no bits with the number below it: 64 & 63 is 0, while 48 & 47 is 32
      // and is refused. Zero is excluded separately, as it would pass that test and later be a
      // divisor.
      if (!value->number || *value->number == 0 || *value->number > kMaxAlignment ||
          (*value->number & (*value->number - 1)) != 0) {
        return std::unexpected(fail("the GGUF alignment is not a power of two"));
      }
      alignment = *value->number;
    }
  }

  // Descriptions are collected first because the data block begins only after the last of them.
  std::vector<TensorInfo> infos;
  for (std::uint64_t i = 0; i < *tensor_count; ++i) {
    TensorInfo info;
    auto name = in.string();
    if (!name) return std::unexpected(name.error());
    info.name = std::move(*name);
    auto dims = in.read<std::uint32_t>();
    if (!dims) return std::unexpected(dims.error());
    if (*dims == 0 || *dims > kMaxDims) {
      return std::unexpected(fail("the GGUF tensor " + info.name + " has an unsupported number of dimensions"));
    }
    for (std::uint32_t d = 0; d < *dims; ++d) {
      auto dim = in.read<std::uint64_t>();
      if (!dim) return std::unexpected(dim.error());
      // Keeps the product within the number of floats the file could hold, without overflowing. In
      // a 400-byte file the limit is 100: after a dimension of 10, another of 11 fails because 10
      // > 100 / 11 = 9.
      if (*dim == 0 || *dim > bytes.size() / 4 || info.elements > bytes.size() / 4 / *dim) {
        return std::unexpected(fail("the GGUF tensor " + info.name + " is larger than the file"));
      }
      info.dims.push_back(*dim);
      info.elements *= *dim;
    }
    auto type = in.read<std::uint32_t>();
    if (!type) return std::unexpected(type.error());
    if (*type != kTensorF32) {
      return std::unexpected(fail("the GGUF tensor " + info.name + " is not stored as F32"));
    }
    auto offset = in.read<std::uint64_t>();
    if (!offset) return std::unexpected(offset.error());
    if (*offset % alignment != 0) {
      return std::unexpected(fail("the GGUF tensor " + info.name + " is not aligned"));
    }
    info.offset = *offset;
    infos.push_back(std::move(info));
  }

  // Rounds up to the next multiple of the alignment: position 100 with alignment 32 gives 131 / 32
  // * 32 = 128, and a position already on a multiple stays put.
  const std::uint64_t data_start = (in.position() + alignment - 1) / alignment * alignment;
  for (auto& info : infos) {
    const std::uint64_t size = info.elements * 4;
    // The order of the tests matters, as each one makes the next subtraction valid. With 1000
    // bytes, data at 128 and offset 800, 72 bytes remain, so 20 floats (80 bytes) are refused.
    if (data_start > bytes.size() || info.offset > bytes.size() - data_start ||
        size > bytes.size() - data_start - info.offset) {
      return std::unexpected(fail("the GGUF tensor " + info.name + " runs past the end of the file"));
    }
    // The name is copied, not moved, because it is still needed as the map key and in the error
    // below.
    GgufTensor tensor{info.name, info.dims, std::vector<float>(info.elements)};
    std::memcpy(tensor.data.data(), bytes.data() + data_start + info.offset, size);
    if (!file.tensors_.emplace(info.name, std::move(tensor)).second) {
      return std::unexpected(fail("the GGUF tensor " + info.name + " is given twice"));
    }
  }
  return file;
}

std::expected<Gguf, base::Error> Gguf::read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::unexpected(fail("could not open " + path));
  // Reads the whole file into a local buffer, which may go away after parsing because tensor data
  // is copied out of it.
  std::vector<char> raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::unexpected(fail("could not read " + path));
  return parse(std::as_bytes(std::span(raw)));
}

// The pointer refers into this Gguf and is valid only while the object keeps that tensor; an
// unknown name gives null.
const GgufTensor* Gguf::tensor(std::string_view name) const {
  auto it = tensors_.find(name);
  return it == tensors_.end() ? nullptr : &it->second;
}

// Returns a copy. A key whose value is not a string is reported as absent, just like a missing
// one.
std::optional<std::string> Gguf::text(std::string_view key) const {
  auto it = texts_.find(key);
  if (it == texts_.end()) return std::nullopt;
  return it->second;
}

// Finds only unsigned integers; a key holding a signed, boolean or float value also yields
// nothing.
std::optional<std::uint64_t> Gguf::number(std::string_view key) const {
  auto it = numbers_.find(key);
  if (it == numbers_.end()) return std::nullopt;
  return it->second;
}

}  // namespace silero_vad
