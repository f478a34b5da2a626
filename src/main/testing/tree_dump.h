#pragma once
// Reading the element tree a tooling run writes (--tree): the document, a
// member of an object, the element with a given key and an element's text.

#include <filesystem>
#include <string>

#include "json/value.h"

namespace talvo::main::testing {

// The JSON document at `path`; a failure of the test (and a null value) when it does not parse.
json::Value read_json(const std::filesystem::path& path);
// The member `key` of an object; none when `v` is no object or has no such member.
const json::Value* member_of(const json::Value& v, const std::string& key);
// The tree's element whose key is `key` (an element's, a link's target or a mark's name); none when there is none.
const json::Value* keyed(const json::Value& tree, const std::string& key);
// The element's text; empty for none.
std::string text_of(const json::Value* element);

}  // namespace talvo::main::testing
