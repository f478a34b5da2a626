// The playground's scrolling story: a log that sticks to its end, as a transcript
// that grows at the bottom does. A line added at the end grows in, and the log's end
// follows it as it is drawn, keeping the newest line in view; "To the first line"
// asks for the log's top with an animated offset, which lets go of the end and glides
// there.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kelp_kit/controls/button.h"
#include "main/app/playground_stories.h"

namespace talvo::main {
namespace {

using kelp::el::El;
using kelp_kit::KitTheme;

constexpr float kLogWidth = 360, kLogHeight = 160, kLineHeight = 32;
// The first line and the newest stand out from the lines between.
constexpr kelp::el::Color kFirstLine{0.85f, 0.2f, 0.2f, 1};
constexpr kelp::el::Color kNewestLine{0.2f, 0.7f, 0.3f, 1};

struct LogModel {
  int lines = 12;
};

El log_line(int i, int count, const KitTheme& t) {
  const kelp::el::Color fill = i == 0 ? kFirstLine : i == count - 1 ? kNewestLine : t.colors.surface;
  return El()
      .key("log-line" + std::to_string(i))
      .size(kLogWidth, kLineHeight)
      .flex_shrink(0)
      .padding(8)
      .background(fill)
      .child(El::text("Line " + std::to_string(i + 1)).color(t.colors.text));
}

class StickToBottomStory final : public kelp::playground::Story {
 public:
  bool stateful() const override { return true; }
  kelp::playground::StoryState make_state(kelp::el::StateRef, std::uint64_t) const override {
    return kelp::runtime::app_state(LogModel{});
  }
  El state_view(kelp::runtime::AppState& state, const kelp::playground::StoryCx& cx) const override {
    const KitTheme t = KitTheme::base(cx.dark);
    const int count = state.ref().as<LogModel>().lines;
    // The lines grow in as they arrive: the log's end follows them as they are drawn.
    El lines = El::column().key("log-lines").follow(kelp::el::FollowSpec{}).growth({});
    for (int i = 0; i < count; ++i) lines = std::move(lines).child(log_line(i, count, t));
    El log = El::column()
                 .key("log")
                 .size(kLogWidth, kLogHeight)
                 .scroll(kelp::el::ScrollKind::StickToEnd)
                 .child(std::move(lines));
    El add = kelp_kit::Button::view({.label = "Add a line", .kind = kelp_kit::ButtonKind::Neutral}, t)
                 .key("log-add")
                 .on_press([](LogModel& m, kelp::runtime::Tx&) { ++m.lines; });
    El top = kelp_kit::Button::view({.label = "To the first line", .kind = kelp_kit::ButtonKind::Neutral}, t)
                 .key("log-top")
                 .on_press([](LogModel&, kelp::runtime::Tx& tx) {
                   tx.scroll_to_key({.key = "log", .y = 0, .animate = true, .spring = {.duration = 0.32f, .bounce = 0}});
                 });
    return stage_page(t, El::column()
                             .gap(12)
                             .child(std::move(log))
                             .child(El().gap(8).child(std::move(add)).child(std::move(top))));
  }
};

}  // namespace

std::vector<kelp::playground::RegisteredStory> scroll_stories() {
  return {{.name = "Scrolling/Stick to bottom", .story = std::make_shared<StickToBottomStory>()}};
}

}  // namespace talvo::main
