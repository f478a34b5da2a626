#pragma once
// Reading a record: its object form (keys matched exactly, each at most once,
// unknown keys skipped or refused, required keys checked in declared order) and
// its array form (the values of the fields in declared order).

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "json/reader.h"
#include "json/same_bytes.h"

namespace json {

struct Field {
  std::string_view key;
  bool required;
};

enum class Strictness {
  lenient,         // unknown keys are skipped
  lenient_unique,  // unknown keys are skipped, but no key, known or not, may come twice
  strict,          // an unknown key fails the read
};

std::string expected_keys(std::span<const Field> fields);

// The index of the field named `key`, or fields.size(). Records are mostly
// written in declared order, so the search starts at `hint` and wraps round.
// Inline because it runs once per member.
inline std::size_t field_index(std::span<const Field> fields, std::string_view key, std::size_t hint) {
  auto same = [key](std::string_view name) {
    return name.size() == key.size() && detail::same_bytes(name.data(), key.data(), key.size());
  };
  const std::size_t n = fields.size();
  const std::size_t start = hint < n ? hint : 0;
  for (std::size_t i = start; i < n; ++i) {
    if (same(fields[i].key)) return i;
  }
  for (std::size_t i = 0; i < start; ++i) {
    if (same(fields[i].key)) return i;
  }
  return n;
}

// `name` names the record in failures ("struct Saved"). `read_field(i)` reads the
// value of field i into the record; fields never read keep their defaults.
template <class F>
Result<void> read_record(Reader& r, std::string_view name, std::span<const Field> fields,
                         Strictness strictness, F&& read_field) {
  const Type type = r.peek_type();
  if (type == Type::array) {
    if (auto ok = r.begin_array(name); !ok) return ok;
    std::size_t count = 0;
    while (true) {
      auto more = r.next_element();
      if (!more) return std::unexpected(more.error());
      if (!*more) break;
      if (count == fields.size()) {
        return std::unexpected(r.fail(ReadErrorKind::wrong_length,
                                      "invalid length " + std::to_string(count + 1) + ", expected " +
                                          std::string(name) + " with " + std::to_string(fields.size()) +
                                          " elements"));
      }
      if (auto ok = read_field(count); !ok) return ok;
      ++count;
    }
    for (std::size_t i = count; i < fields.size(); ++i) {
      if (fields[i].required) {
        return std::unexpected(r.fail(ReadErrorKind::wrong_length,
                                      "invalid length " + std::to_string(count) + ", expected " +
                                          std::string(name) + " with " + std::to_string(fields.size()) +
                                          " elements"));
      }
    }
    return {};
  }
  if (type != Type::object) return std::unexpected(r.wrong_type(name));
  if (auto ok = r.begin_object(name); !ok) return ok;
  std::uint64_t seen = 0;
  std::vector<std::string> unknown_seen;  // only for Strictness::lenient_unique
  std::size_t index = fields.size();
  while (true) {
    const std::size_t expected = index + 1 < fields.size() ? index + 1 : 0;
    std::optional<std::string_view> key;
    if (!fields.empty() && r.take_key(fields[expected].key)) {
      index = expected;
      key = fields[index].key;
    } else {
      key = r.compact_key();
      if (!key) {
        auto next = r.next_key();
        if (!next) return std::unexpected(next.error());
        if (!*next) break;
        key = *next;
      }
      index = field_index(fields, *key, expected);
    }
    if (index == fields.size()) {
      if (strictness == Strictness::strict) {
        return std::unexpected(r.fail(ReadErrorKind::unknown_key,
                                      "unknown field `" + std::string(*key) + "`, expected " +
                                          expected_keys(fields)));
      }
      if (strictness == Strictness::lenient_unique) {
        if (std::find(unknown_seen.begin(), unknown_seen.end(), *key) != unknown_seen.end()) {
          return std::unexpected(
              r.fail(ReadErrorKind::duplicate_key, "duplicate field `" + std::string(*key) + "`"));
        }
        unknown_seen.emplace_back(*key);
      }
      if (auto ok = r.skip_value(); !ok) return ok;
      continue;
    }
    const std::uint64_t bit = std::uint64_t{1} << index;
    if (seen & bit) {
      return std::unexpected(
          r.fail(ReadErrorKind::duplicate_key, "duplicate field `" + std::string(fields[index].key) + "`"));
    }
    seen |= bit;
    if (auto ok = read_field(index); !ok) return ok;
  }
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (fields[i].required && !(seen & (std::uint64_t{1} << i))) {
      return std::unexpected(
          r.fail(ReadErrorKind::missing_key, "missing field `" + std::string(fields[i].key) + "`"));
    }
  }
  return {};
}

// The object form only: documents of other programs (protocol answers) are
// objects, and the array form is this program's own shorthand.
template <class F>
Result<void> read_object(Reader& r, std::string_view name, std::span<const Field> fields, Strictness strictness,
                         F&& read_field) {
  if (r.peek_type() != Type::object) return std::unexpected(r.wrong_type(name));
  return read_record(r, name, fields, strictness, std::forward<F>(read_field));
}

}  // namespace json
