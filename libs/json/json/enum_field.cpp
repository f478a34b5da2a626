/*
 * Reads an enumeration from JSON as an index into its list of texts, which the template in the
 * header casts to the enumerator. The value may be a plain string or an object with a single null
 * member; both forms go through the same lookup and give the same error for an unknown text. With
 * the texts light, dark and system, "dark" and {"dark":null} both give 1.
 */
#include "json/enum_field.h"

#include <string>

namespace json {
namespace {

std::string expected_variants(std::span<const std::string_view> texts) {
  std::string out;
  // Two texts read as "`a` or `b`"; any other count is written as a list after "one of".
  if (texts.size() == 2) return "`" + std::string(texts[0]) + "` or `" + std::string(texts[1]) + "`";
  out = "one of ";
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i > 0) out += ", ";
    out += "`" + std::string(texts[i]) + "`";
  }
  return out;
}

Result<std::size_t> match(Reader& r, std::size_t at, std::string_view text,
                          std::span<const std::string_view> texts) {
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (texts[i] == text) return i;
  }
  return std::unexpected(r.fail_at(at, ReadErrorKind::unknown_variant,
                                   "unknown variant `" + std::string(text) + "`, expected " +
                                       expected_variants(texts)));
}

}  // namespace

Result<std::size_t> read_enum_index(Reader& r, std::string_view name,
                                    std::span<const std::string_view> texts) {
  const std::string expected = "enum " + std::string(name);
  const Type type = r.peek_type();
  if (type == Type::string) {
    // Taken before the string is read, so an unknown variant is reported where the text starts and
    // not after it.
    const std::size_t at = r.position();
    std::string text;
    if (auto ok = r.read_string(text); !ok) return std::unexpected(ok.error());
    return match(r, at, text, texts);
  }
  if (type != Type::object) return std::unexpected(r.wrong_type(expected));
  if (auto ok = r.begin_object(expected); !ok) return std::unexpected(ok.error());
  const std::size_t at = r.position();
  auto key = r.next_key();
  if (!key) return std::unexpected(key.error());
  if (!*key) return std::unexpected(r.fail(ReadErrorKind::wrong_type, "invalid type: map with no member, expected " + expected));
  auto index = match(r, at, **key, texts);
  if (!index) return index;
  // The member must hold null: {"dark":1} is refused even though the key is known.
  if (!r.consume_null()) return std::unexpected(r.wrong_type("unit variant"));
  // A second request for a key has to find the end of the object; this also moves the reader past
  // it, ready for what follows.
  auto end = r.next_key();
  if (!end) return std::unexpected(end.error());
  if (*end) {
    return std::unexpected(r.fail(ReadErrorKind::wrong_type, "invalid type: map with more than one member, expected " + expected));
  }
  return index;
}

}  // namespace json
