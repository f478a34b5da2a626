#include "json/record.h"

namespace json {

std::string expected_keys(std::span<const Field> fields) {
  std::string out = fields.size() == 1 ? "" : "one of ";
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) out += ", ";
    out += "`";
    out += fields[i].key;
    out += "`";
  }
  return out;
}

std::size_t field_index(std::span<const Field> fields, std::string_view key, std::size_t hint) {
  const std::size_t n = fields.size();
  const std::size_t start = hint < n ? hint : 0;
  for (std::size_t i = start; i < n; ++i) {
    if (fields[i].key == key) return i;
  }
  for (std::size_t i = 0; i < start; ++i) {
    if (fields[i].key == key) return i;
  }
  return n;
}

}  // namespace json
