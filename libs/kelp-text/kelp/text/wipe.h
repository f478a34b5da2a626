#pragma once
// Overwriting copies of a possibly secret text with zeros before their memory is released.
// The stores are volatile so that they are not dropped as dead before the free.

#include <cstddef>
#include <string>
#include <vector>

namespace kelp::text {

inline void wipe_bytes(void* data, std::size_t size) {
  volatile unsigned char* p = static_cast<volatile unsigned char*>(data);
  for (std::size_t i = 0; i < size; ++i) p[i] = 0;
}

// The whole capacity: bytes past the end may still hold an older, longer text.
inline void wipe(std::string& s) { wipe_bytes(s.data(), s.capacity()); }

template <class T>
void wipe(std::vector<T>& v) {
  wipe_bytes(v.data(), v.capacity() * sizeof(T));
}

}  // namespace kelp::text
