#pragma once
// What the tooling tests read out of a run's JSON outputs: one member of an
// object, or none when the value is not an object or has no such member.

#include <string>

#include "json/value.h"

namespace kelp::tooling::testing {

inline const json::Value* member(const json::Value& v, const std::string& key) {
  const json::Value::Object* o = v.as_object();
  if (o == nullptr) return nullptr;
  const auto found = o->find(key);
  return found == o->end() ? nullptr : &found->second;
}

}  // namespace kelp::tooling::testing
