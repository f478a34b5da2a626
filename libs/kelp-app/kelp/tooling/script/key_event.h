#pragma once
// The key event a scripted key stands for, with its held modifiers.

#include "kelp/el/key.h"
#include "kelp/tooling/script/script_event.h"

namespace kelp::tooling::script {

el::KeyEvent key_event(el::Key key, const Modifiers& m);

}  // namespace kelp::tooling::script
