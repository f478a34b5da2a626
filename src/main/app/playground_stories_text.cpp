// The playground's text stories: text the user selects by dragging across a
// paragraph and a list of rows and copies with Ctrl+C, links inside a text
// whose press names the link that ran and whose secondary press opens a menu
// at the pointer, and a text whose marked words scripts aim at by name.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kelp/window_state/popup_state.h"
#include "main/app/playground_stories.h"

namespace talvo::main {
namespace {

using kelp::el::El;
using kelp_kit::KitTheme;
using kelp::playground::StoryCx;

constexpr float kTextWidth = 420;
// The list's viewport holds all its rows.
constexpr float kListHeight = 120;

El words(std::string text, const KitTheme& t, float size = 14) {
  return El::text(std::move(text)).text_style(kelp::el::TextStyle{.size = size, .weight = 400}).color(t.colors.text);
}

// A text the pointer selects: a drag across it, or on into the texts beside it.
El selectable(El text, const KitTheme& t) {
  kelp::el::Color fill = t.colors.accent;
  fill.a = 0.35f;
  text.text_mut().selectable = 1;
  text.text_mut().selection_color = fill;
  return text;
}

// The byte range of the first `part` in `text`.
std::pair<std::uint32_t, std::uint32_t> range_of(std::string_view text, std::string_view part) {
  const auto start = static_cast<std::uint32_t>(text.find(part));
  return {start, start + static_cast<std::uint32_t>(part.size())};
}

// ----- selectable text -----

constexpr std::string_view kParagraph =
    "Hold the shortcut, speak, and let go: what you said is written where the cursor was.";
constexpr std::string_view kRows[] = {"Buy oat milk", "Call the dentist", "Send the invoice", "Water the plants"};

// The rows are a virtual stack, built from the story's state as they come
// into view, as the application's long lists are.
struct SelectableModel {};

class SelectableStory final : public kelp::playground::Story {
 public:
  bool stateful() const override { return true; }
  kelp::playground::StoryState make_state(kelp::el::StateRef, std::uint64_t) const override {
    return kelp::runtime::app_state(SelectableModel{});
  }
  El state_view(kelp::runtime::AppState&, const StoryCx& cx) const override {
    const KitTheme t = KitTheme::base(cx.dark);
    El rows = El::column().key("selectable-rows").gap(8).virtual_rows(
        [](const SelectableModel&, std::uint64_t i) { return "row-" + std::to_string(i); },
        [t](const SelectableModel&, std::uint64_t i) {
          return selectable(words(std::string(kRows[i]), t).key("row-" + std::to_string(i)), t);
        },
        std::size(kRows), 18)
                 // The rows never change: nothing grows into place.
                 .growth({});
    // One scope: a drag that starts in the paragraph runs on into the rows.
    return stage_page(t, El::column()
                             .key("selectable-page")
                             .selection_scope()
                             .width(kTextWidth)
                             .gap(20)
                             .child(selectable(words(std::string(kParagraph), t).key("paragraph").wrap(), t))
                             .child(El::column()
                                        .key("selectable-list")
                                        .height(kListHeight)
                                        .scroll(kelp::el::ScrollKind::Plain, kelp::el::ScrollAxes::Vertical)
                                        .child(std::move(rows))));
  }
};

// ----- links -----

constexpr std::string_view kLinked = "Read the shortcut guide or the privacy notes before you dictate.";

struct LinksModel {
  std::string shown = "No link opened yet";
};

void open_link(LinksModel& m, std::string_view target) { m.shown = "Opened " + std::string(target); }

// The menu a link's secondary press opens where the pointer is.
void link_menu(std::string_view target, kelp::el::Point at, kelp::runtime::Tx& tx) {
  kelp::window_state::PopupMenu menu = kelp::window_state::PopupMenu{}.push(
      kelp::window_state::MenuItem{.id = "open", .title = "Open " + std::string(target)});
  tx.menus.push_back(std::make_shared<kelp::window_state::PopupRequest>(
      std::move(menu), kelp::window_state::PointAnchor{at.x, at.y},
      [target = std::string(target)](const kelp::el::HandlerStates& states, std::optional<std::string_view> id,
                                     kelp::runtime::Tx&) {
        if (id == "open") open_link(states.get<LinksModel>(), target);
      }));
}

class LinksStory final : public kelp::playground::Story {
 public:
  bool stateful() const override { return true; }
  kelp::playground::StoryState make_state(kelp::el::StateRef, std::uint64_t) const override {
    return kelp::runtime::app_state(LinksModel{});
  }
  El state_view(kelp::runtime::AppState& state, const StoryCx& cx) const override {
    const KitTheme t = KitTheme::base(cx.dark);
    const auto [guide_start, guide_end] = range_of(kLinked, "shortcut guide");
    const auto [notes_start, notes_end] = range_of(kLinked, "privacy notes");
    El linked = words(std::string(kLinked), t)
                    .key("linked")
                    .wrap()
                    // Links read in the accent colour, underlined.
                    .spans({{.color = t.colors.accent, .underline = t.colors.accent, .start = guide_start, .end = guide_end},
                            {.color = t.colors.accent, .underline = t.colors.accent, .start = notes_start, .end = notes_end}})
                    .link(guide_start, guide_end, "guide")
                    .link(notes_start, notes_end, "privacy")
                    .on_link([](LinksModel& m, std::string_view target, kelp::runtime::Tx&) { open_link(m, target); })
                    .on_link_secondary([](LinksModel&, std::string_view target, kelp::runtime::Tx& tx,
                                          kelp::el::Point at) { link_menu(target, at, tx); });
    return stage_page(t, El::column()
                             .width(kTextWidth)
                             .gap(20)
                             .child(std::move(linked))
                             .child(words(state.ref().as<LinksModel>().shown, t, 13).key("links-status")));
  }
};

// ----- marks -----

constexpr std::string_view kMarked = "Talvo heard coffee twice: once as coffee and once as toffee.";

class MarksStory final : public kelp::playground::Story {
 public:
  El view(kelp::el::StateRef, const StoryCx& cx) const override {
    const KitTheme t = KitTheme::base(cx.dark);
    kelp::el::Color fill = t.colors.accent;
    fill.a = 0.2f;
    El marked = selectable(words(std::string(kMarked), t).key("marked").wrap(), t);
    // The words the sentence is about; a script finds each by its name.
    const auto [heard_start, heard_end] = range_of(kMarked, "coffee");
    const auto [misheard_start, misheard_end] = range_of(kMarked, "toffee");
    marked.text_mut().marks = {
        {.name = "heard", .fill = fill, .color = std::nullopt, .start = heard_start, .end = heard_end},
        {.name = "misheard", .fill = fill, .color = std::nullopt, .start = misheard_start, .end = misheard_end},
    };
    return stage_page(t, El::column().width(kTextWidth).child(std::move(marked)));
  }
};

}  // namespace

std::vector<kelp::playground::RegisteredStory> text_stories() {
  return {
      {.name = "Text/Selectable text", .story = std::make_shared<SelectableStory>()},
      {.name = "Text/Links", .story = std::make_shared<LinksStory>()},
      {.name = "Text/Marks", .story = std::make_shared<MarksStory>()},
  };
}

}  // namespace talvo::main
