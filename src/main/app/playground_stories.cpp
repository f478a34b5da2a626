/*
 * Assembles the list of stories that the playground offers and the page layout they are drawn on.
 * A widget kit section or single button becomes a stateless story that holds a draw function. When
 * the stage asks for its view, the story makes a theme from the stage's dark flag, calls the
 * function and passes the result to stage_page. Stories that keep state come from the other
 * factories and are appended after the kit's, and the media, gesture and blending ones lay out
 * their views with stage_page too.
 */
#include "main/app/playground_stories.h"

#include <functional>
#include <string>
#include <utility>

#include "kelp_kit/controls/button.h"
#include "kelp_kit/gallery/gallery_sections.h"

namespace talvo::main {
namespace {

using kelp::el::El;
using kelp_kit::KitTheme;

// The room kept around a section that fills the stage.
constexpr float kStoryMargin = 24;

// A kit control drawn in the stage's appearance.
class KitStory final : public kelp::playground::Story {
 public:
  explicit KitStory(std::function<El(const KitTheme&)> draw) : draw_(std::move(draw)) {}
  // The theme is made anew for each view, so the story follows a change of appearance without
  // keeping state.
  El view(kelp::el::StateRef, const kelp::playground::StoryCx& cx) const override {
    const KitTheme theme = KitTheme::base(cx.dark);
    return stage_page(theme, draw_(theme));
  }

 private:
  // Called again for each view, so whatever it captures has to live as long as the story.
  std::function<El(const KitTheme&)> draw_;
};

El button_of(kelp_kit::ButtonKind kind, std::string label, const KitTheme& t) {
  return kelp_kit::Button::view(kelp_kit::ButtonConfig{.label = std::move(label), .size = 2, .kind = kind}, t);
}

// The name is a path split by slashes. Its first part has to match an entry of the group_order set
// in talvo_playground, as "Controls" does in "Controls/Buttons/Primary".
kelp::playground::RegisteredStory kit(std::string name, std::function<El(const KitTheme&)> draw) {
  return {.name = std::move(name), .story = std::make_shared<KitStory>(std::move(draw))};
}

}  // namespace

El stage_page(const KitTheme& theme, El content) {
  El page = El::column()
                .key("kit-story")
                .align_items(kelp::el::item_align::center)
                .justify_content(kelp::el::content_align::center)
                .padding(kStoryMargin)
                .child(std::move(content));
  // At least as large as the stage: centred in it while the content fits.
  page.style_mut().set_min_width(kelp::el::Length::percent(1));
  // These are minimums rather than fixed sizes: content taller than the stage makes the page grow
  // with it, which gives the outer column something to scroll.
  page.style_mut().set_min_height(kelp::el::Length::percent(1));
  // The background and the scrolling belong to this outer column, so the colour stays behind the
  // page while the page moves.
  return El::column()
      .background(theme.colors.background)
      .scroll(kelp::el::ScrollKind::Plain, kelp::el::ScrollAxes::Both)
      .child(std::move(page));
}

std::shared_ptr<const kelp::playground::PlaygroundSpec> talvo_playground() {
  namespace g = kelp_kit::gallery;
  using kelp_kit::ButtonKind;
  auto spec = std::make_shared<kelp::playground::PlaygroundSpec>();
  // The lambdas fix the kind and label of one button each; the gallery sections already take just
  // a theme and are passed as they are.
  spec->stories = {
      kit("Controls/Buttons/Primary", [](const KitTheme& t) { return button_of(ButtonKind::Primary, "Primary", t); }),
      kit("Controls/Buttons/Neutral", [](const KitTheme& t) { return button_of(ButtonKind::Neutral, "Neutral", t); }),
      kit("Controls/Buttons/Danger", [](const KitTheme& t) { return button_of(ButtonKind::Danger, "Delete", t); }),
      kit("Controls/Buttons/Push buttons", g::push_button_section),
      kit("Controls/Buttons/Icon buttons", g::icon_button_section),
      kit("Controls/Buttons/Sizes", g::button_size_section),
      kit("Controls/Toggles/Checkbox", g::checkbox_section),
      kit("Controls/Toggles/Switch", g::switch_section),
      kit("Controls/Toggles/Radio group", g::radio_section),
      kit("Controls/Values/Key hints", g::key_hint_section),
      kit("Controls/Values/Progress", g::progress_section),
      kit("Controls/Values/Loaders", g::loader_section),
      kit("Controls/Values/Rolling text", g::rolling_section),
      kit("Controls/Values/Chips", g::chip_section),
      kit("Controls/Fields/Text box", g::text_box_section),
      kit("Controls/Fields/Combobox", g::combobox_section),
      kit("Controls/Fields/Menu", g::menu_section),
      kit("Controls/Fields/Scroll bar", g::scroll_bar_section),
      kit("Controls/Notices/Status cards", g::status_card_section),
      kit("Controls/Notices/Dialog", g::dialog_section),
  };
  // The returned vector lives until its loop ends, so its entries can be moved out one by one.
  for (kelp::playground::RegisteredStory& story : media_stories()) spec->stories.push_back(std::move(story));
  for (kelp::playground::RegisteredStory& story : text_stories()) spec->stories.push_back(std::move(story));
  for (kelp::playground::RegisteredStory& story : scroll_stories()) spec->stories.push_back(std::move(story));
  for (kelp::playground::RegisteredStory& story : gesture_stories()) spec->stories.push_back(std::move(story));
  for (kelp::playground::RegisteredStory& story : blend_stories()) spec->stories.push_back(std::move(story));
  for (kelp::playground::RegisteredStory& story : motion_stories()) spec->stories.push_back(std::move(story));
  // The widget kit first, then the media and tooling, the text, scrolling,
  // gestures and motion, then the main window's scenes.
  spec->group_order = {"Controls", "Media", "Tooling", "Text", "Scrolling", "Gestures", "Motion", "Scenes"};
  // 'p' - 'a' is 15, so the key is the fifteenth code after KeyA, which is P as long as the letter
  // codes run in alphabetical order.
  spec->open_shortcut = kelp::playground::OpenShortcut{
      .shortcut = {.key = kelp::shortcuts::keys::code::KeyA + ('p' - 'a'),
                   .modifiers = kelp::shortcuts::keys::Modifiers::Ctrl | kelp::shortcuts::keys::Modifiers::Alt |
                                kelp::shortcuts::keys::Modifiers::Shift}};
  return spec;
}

}  // namespace talvo::main
