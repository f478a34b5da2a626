#pragma once
// Compact JSON output: one growable buffer per document, no white space, members
// in the order their record declares them.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/uuid.h"
#include "json/enum_field.h"

namespace json {

class Value;

// A JSON string: quotation mark, backslash and the controls below U+0020 are
// escaped (\b \t \n \f \r short, the rest as \u00xx); everything else, "/" and
// non-ASCII included, is copied as it is.
void write_string(std::string& out, std::string_view text);
void write_u64(std::string& out, std::uint64_t value);
void write_i64(std::string& out, std::int64_t value);
// The shortest text that reads back as the same float, "1.0" for one, null when not finite.
void write_f32(std::string& out, float value);
void write_f64(std::string& out, double value);

// The writer of one object: "{" on construction, members, "}" from end().
class JsonObject {
 public:
  explicit JsonObject(std::string& out) : out_(out) { out_.push_back('{'); }
  JsonObject(const JsonObject&) = delete;
  JsonObject& operator=(const JsonObject&) = delete;

  void field_str(std::string_view key, std::string_view value) {
    member(key);
    write_string(out_, value);
  }
  void field_bool(std::string_view key, bool value) {
    member(key);
    out_ += value ? "true" : "false";
  }
  void field_u32(std::string_view key, std::uint32_t value) { field_u64(key, value); }
  void field_u64(std::string_view key, std::uint64_t value) {
    member(key);
    write_u64(out_, value);
  }
  void field_i64(std::string_view key, std::int64_t value) {
    member(key);
    write_i64(out_, value);
  }
  void field_f32(std::string_view key, float value) {
    member(key);
    write_f32(out_, value);
  }
  void field_opt_u64(std::string_view key, const std::optional<std::uint64_t>& value) {
    member(key);
    if (value) {
      write_u64(out_, *value);
    } else {
      out_ += "null";
    }
  }
  void field_opt_str(std::string_view key, const std::optional<std::string>& value) {
    member(key);
    if (value) {
      write_string(out_, *value);
    } else {
      out_ += "null";
    }
  }
  void field_str_list(std::string_view key, std::span<const std::string> values);
  // The 36-character lower-case hyphenated form.
  void field_uuid(std::string_view key, const base::Uuid& value) { field_str(key, base::format_uuid(value)); }
  void field_value(std::string_view key, const Value& value);
  template <class E>
  void field_enum(std::string_view key, E value) {
    member(key);
    write_string(out_, enum_text(value));
  }
  template <class R>
  void field_record(std::string_view key, const R& record) {
    member(key);
    record.to_json(out_);
  }
  template <class R>
  void field_opt_record(std::string_view key, const std::optional<R>& record) {
    member(key);
    if (record) {
      record->to_json(out_);
    } else {
      out_ += "null";
    }
  }
  template <class R>
  void field_record_list(std::string_view key, std::span<const R> records);
  // Member names in ascending byte order, which std::map keeps.
  template <class R>
  void field_record_map(std::string_view key, const std::map<std::string, R>& records) {
    member(key);
    JsonObject inner(out_);
    for (const auto& [name, record] : records) inner.field_record(name, record);
    inner.end();
  }

  void end() { out_.push_back('}'); }

 private:
  void member(std::string_view key) {
    if (!first_) out_.push_back(',');
    first_ = false;
    write_string(out_, key);
    out_.push_back(':');
  }

  std::string& out_;
  bool first_ = true;
};

// "[" the records separated by commas "]".
template <class R>
void write_record_list(std::string& out, std::span<const R> records) {
  out.push_back('[');
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (i > 0) out.push_back(',');
    records[i].to_json(out);
  }
  out.push_back(']');
}

template <class R>
void JsonObject::field_record_list(std::string_view key, std::span<const R> records) {
  member(key);
  write_record_list(out_, records);
}

}  // namespace json
