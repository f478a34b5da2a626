/*
 * Lists field names in backquotes for the unknown-key failure, leaving out "one of " for a single
 * field.
 */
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

}  // namespace json
