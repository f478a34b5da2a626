#pragma once
// A JSON value held whole: used where a record is compared or exchanged as an
// object value (the synchronised settings), not for reading records.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "json/reader.h"

namespace json {

class Value {
 public:
  using Array = std::vector<Value>;
  // Ascending byte order of the keys, which is also the written order.
  using Object = std::map<std::string, Value>;

  Value() = default;
  Value(std::nullptr_t) {}
  Value(bool b) : data_(b) {}
  Value(std::uint64_t n) : data_(n) {}
  Value(std::int64_t n) : data_(n) {}
  Value(double n) : data_(n) {}
  Value(std::string s) : data_(std::move(s)) {}
  Value(const char* s) : data_(std::string(s)) {}
  Value(Array a) : data_(std::move(a)) {}
  Value(Object o) : data_(std::move(o)) {}

  bool is_null() const { return std::holds_alternative<std::nullptr_t>(data_); }
  const bool* as_bool() const { return std::get_if<bool>(&data_); }
  const std::string* as_string() const { return std::get_if<std::string>(&data_); }
  const Array* as_array() const { return std::get_if<Array>(&data_); }
  const Object* as_object() const { return std::get_if<Object>(&data_); }
  Object* as_object() { return std::get_if<Object>(&data_); }
  bool is_number() const {
    return std::holds_alternative<std::uint64_t>(data_) || std::holds_alternative<std::int64_t>(data_) ||
           std::holds_alternative<double>(data_);
  }
  const std::uint64_t* as_u64() const { return std::get_if<std::uint64_t>(&data_); }
  const std::int64_t* as_i64() const { return std::get_if<std::int64_t>(&data_); }
  // Any number as a double (large integers round); none for other kinds.
  std::optional<double> as_f64() const {
    if (const auto* u = std::get_if<std::uint64_t>(&data_)) return static_cast<double>(*u);
    if (const auto* i = std::get_if<std::int64_t>(&data_)) return static_cast<double>(*i);
    if (const auto* d = std::get_if<double>(&data_)) return *d;
    return std::nullopt;
  }

  // Compact text; object members in ascending key order.
  void to_json(std::string& out) const;
  // Reads one value; nesting counts against the reader's depth budget.
  // A member name given twice keeps the later value.
  static Result<Value> from_json(Reader& reader);

  bool operator==(const Value&) const = default;

 private:
  std::variant<std::nullptr_t, bool, std::uint64_t, std::int64_t, double, std::string, Array, Object> data_;
};

// One word describing the value's JSON type, for failures: "a boolean", "null", "a map" ...
std::string describe(const Value& value);

}  // namespace json
