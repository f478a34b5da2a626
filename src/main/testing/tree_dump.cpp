/*
 * Parses a JSON document and finds values in it. member_of and keyed return pointers into the tree
 * they are given, so that tree must outlive them; text_of copies, and takes a null element so that
 * keyed's result can be passed straight in.
 */
#include "main/testing/tree_dump.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "json/reader.h"

namespace talvo::main::testing {

json::Value read_json(const std::filesystem::path& path) {
  // A file that cannot be opened reads as empty text here, without an error of its own.
  std::ifstream in(path);
  const std::string text{std::istreambuf_iterator<char>(in), {}};
  json::Reader reader(text);
  auto value = json::Value::from_json(reader);
  EXPECT_TRUE(value.has_value()) << text;
  return value ? *value : json::Value();
}

const json::Value* member_of(const json::Value& v, const std::string& key) {
  const json::Value::Object* o = v.as_object();
  if (o == nullptr) return nullptr;
  const auto it = o->find(key);
  return it == o->end() ? nullptr : &it->second;
}

const json::Value* keyed(const json::Value& tree, const std::string& key) {
  const json::Value* elements = member_of(tree, "elements");
  if (elements == nullptr || elements->as_array() == nullptr) return nullptr;
  // With duplicate keys the first element wins.
  for (const json::Value& e : *elements->as_array()) {
    const json::Value* k = member_of(e, "key");
    if (k && k->as_string() && *k->as_string() == key) return &e;
  }
  return nullptr;
}

std::string text_of(const json::Value* element) {
  const json::Value* t = element ? member_of(*element, "text") : nullptr;
  return t && t->as_string() ? *t->as_string() : std::string();
}

}  // namespace talvo::main::testing
