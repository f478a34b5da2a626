#pragma once
// What Talvo's main window shows in kelp's playground beside its scenes:
// every control of the widget kit as a story, and stories that record,
// play and tape through kelp's media and tooling, and stories of what text
// does under the pointer: selection, links and marks, a log that sticks to
// its end, a picture that touchpad gestures zoom and turn, the window's two
// ways of blending, and a fade along an eased curve.

#include <filesystem>
#include <memory>
#include <vector>

#include "kelp/app/app_spec.h"
#include "kelp_kit/theme/kit_theme.h"

namespace talvo::main {

// The stories, the open shortcut (Ctrl+Alt+Shift+P) and the group order.
std::shared_ptr<const kelp::playground::PlaygroundSpec> talvo_playground();

// A story's content on the theme's background: centred while it fits the
// stage, else starting at its edge and scrolling, so none of it is cut off.
kelp::el::El stage_page(const kelp_kit::KitTheme& theme, kelp::el::El content);

// The media stories: the recorder of the default microphone, the player of
// its recording, a video player and the window's rewind tape.
std::vector<kelp::playground::RegisteredStory> media_stories();
// Where the recorder story writes and the audio player story plays from.
std::filesystem::path playground_recording();

// The text stories: selectable text, links inside a text and marked words.
std::vector<kelp::playground::RegisteredStory> text_stories();

// The scrolling stories: a log that sticks to its end.
std::vector<kelp::playground::RegisteredStory> scroll_stories();

// The gesture stories: a picture that a pinch zooms and a turn of the fingers turns.
std::vector<kelp::playground::RegisteredStory> gesture_stories();

// The blending story: a half-transparent square that the window blends in
// linear light or on sRGB-encoded values, as a press on its panel switches it.
std::vector<kelp::playground::RegisteredStory> blend_stories();
// The motion stories: a swatch that fades along a curve drawn through stops.
std::vector<kelp::playground::RegisteredStory> motion_stories();

}  // namespace talvo::main
