#pragma once
// Connects a window runtime's key dispatch and pop-up menus to its text
// fields: keys that reach a focused field are edited there, and the picks of
// a field's context menu act on the field.

namespace kelp::runtime {
class Runtime;
}  // namespace kelp::runtime

namespace kelp::fields {

void install(runtime::Runtime& rt);

}  // namespace kelp::fields
