#pragma once
// A 64-bit hash fed field by field: the fingerprints and signatures that tell
// the accessibility update what changed. Nothing outside the process sees it.

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

namespace kelp::a11y {

class Fingerprint {
 public:
  Fingerprint& bytes(const void* data, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) h_ = (h_ ^ p[i]) * 0x100000001b3ull;
    return *this;
  }
  // Texts carry their length so that neighbouring texts cannot trade bytes.
  Fingerprint& text(std::string_view s) {
    add(s.size());
    return bytes(s.data(), s.size());
  }
  template <class T>
    requires std::is_arithmetic_v<T> || std::is_enum_v<T>
  Fingerprint& add(T v) {
    return bytes(&v, sizeof v);
  }
  std::uint64_t value() const { return h_; }

 private:
  std::uint64_t h_ = 0xcbf29ce484222325ull;
};

inline std::uint64_t hash_text(std::string_view s) { return Fingerprint().text(s).value(); }

// Folds two hashes; order matters.
inline std::uint64_t combine(std::uint64_t a, std::uint64_t b) {
  return Fingerprint().add(a).add(b).value();
}

}  // namespace kelp::a11y
