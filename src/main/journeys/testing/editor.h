#pragma once
// The user's own editor on the X desk, which a dictation pastes into: a
// window that reads the clipboard when it sees Ctrl+V, found on the screen
// and clicked into as the user puts the caret there.

#include <functional>
#include <string>

#include "main/journeys/testing/user.h"
#include "platform/testing/x_clients.h"

namespace talvo::journeys::testing {

// Clicks into the editor where the screen shows it.
std::function<bool(User&)> click_into_editor(const fixtures::PasteTarget& editor);
// A sight of the editor holding `text`, pasted.
Sight editor_holds(fixtures::PasteTarget& editor, std::string text);

}  // namespace talvo::journeys::testing
