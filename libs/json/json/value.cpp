/*
 * Writes a Value as compact text and builds one from a Reader. Both directions call themselves for
 * the elements of arrays and the members of objects. Writing picks its branch by the alternative
 * held, reading by the type peeked at before anything is consumed. A failure at any depth is
 * passed up, and the containers built so far are dropped.
 */
#include "json/value.h"

#include "json/writer.h"

namespace json {

void Value::to_json(std::string& out) const {
  // Holds the output by reference, so nested values append to the same string.
  struct Visitor {
    std::string& out;
    void operator()(std::nullptr_t) const { out += "null"; }
    void operator()(bool b) const { out += b ? "true" : "false"; }
    void operator()(std::uint64_t n) const { write_u64(out, n); }
    void operator()(std::int64_t n) const { write_i64(out, n); }
    void operator()(double n) const { write_f64(out, n); }
    void operator()(const std::string& s) const { write_string(out, s); }
    void operator()(const Array& a) const {
      out.push_back('[');
      for (std::size_t i = 0; i < a.size(); ++i) {
        if (i > 0) out.push_back(',');
        a[i].to_json(out);
      }
      out.push_back(']');
    }
    void operator()(const Object& o) const {
      JsonObject object(out);
      for (const auto& [key, value] : o) object.field_value(key, value);
      object.end();
    }
  };
  std::visit(Visitor{out}, data_);
}

Result<Value> Value::from_json(Reader& r) {
  switch (r.peek_type()) {
    case Type::null:
      // The peeked type does not prove that the whole word is there, so a failed consume is
      // reported as syntax.
      if (!r.consume_null()) return std::unexpected(r.fail(ReadErrorKind::syntax, "expected value"));
      return Value();
    case Type::boolean: {
      auto b = r.read_bool("a boolean");
      if (!b) return std::unexpected(b.error());
      return Value(*b);
    }
    case Type::string: {
      std::string s;
      if (auto ok = r.read_string(s); !ok) return std::unexpected(ok.error());
      return Value(std::move(s));
    }
    case Type::number: {
      // Integers keep their exact value; anything with a fraction or exponent is a double.
      Reader probe = r;
      // Each attempt runs on a copy, and `r` moves only on success. So -5 fails as unsigned and is
      // read again from its start as signed, while 18446744073709551616 fits neither and ends up a
      // double.
      if (auto u = probe.read_unsigned(UINT64_MAX, "u64")) {
        r = std::move(probe);
        return Value(*u);
      }
      probe = r;
      if (auto i = probe.read_signed("i64")) {
        r = std::move(probe);
        return Value(*i);
      }
      auto d = r.read_f64();
      if (!d) return std::unexpected(d.error());
      return Value(*d);
    }
    case Type::array: {
      if (auto ok = r.begin_array("a sequence"); !ok) return std::unexpected(ok.error());
      Array array;
      while (true) {
        auto more = r.next_element();
        if (!more) return std::unexpected(more.error());
        if (!*more) break;
        auto element = from_json(r);
        if (!element) return element;
        array.push_back(std::move(*element));
      }
      return Value(std::move(array));
    }
    case Type::object: {
      if (auto ok = r.begin_object("a map"); !ok) return std::unexpected(ok.error());
      Object object;
      while (true) {
        auto key = r.next_key();
        if (!key) return std::unexpected(key.error());
        if (!*key) break;
        // Copied before the member is read, because the key may be a view that further reading
        // invalidates.
        std::string name(**key);
        auto member = from_json(r);
        if (!member) return member;
        // With {"a":1,"a":2} this leaves 2; a plain insert would keep 1.
        object.insert_or_assign(std::move(name), std::move(*member));
      }
      return Value(std::move(object));
    }
    default:
      return std::unexpected(r.wrong_type("a value"));
  }
}

std::string describe(const Value& value) {
  if (value.is_null()) return "null";
  // Tests the pointer, not the bool, so a held false is still "a boolean".
  if (value.as_bool()) return "a boolean";
  if (value.as_string()) return "a string";
  if (value.as_array()) return "a sequence";
  if (value.as_object()) return "a map";
  return "a number";
}

}  // namespace json
