// The playground's blending story: a half-transparent black square over a white
// panel; a press on the panel switches the window between blending in linear
// light and blending on sRGB-encoded values. Where the square lies over white
// the window shows the half of linear light (sRGB 188) in the first, the half of
// the encoded values (sRGB 128) in the second.
#include <memory>
#include <vector>

#include "main/app/playground_stories.h"

namespace talvo::main {
namespace {

using kelp::el::El;
using kelp_kit::KitTheme;

constexpr float kSide = 120;
constexpr kelp::el::Color kWhite{1, 1, 1, 1};
constexpr kelp::el::Color kHalfBlack{0, 0, 0, 0.5f};

struct BlendModel {
  bool encoded = false;  // the blending last asked for
};

class BlendStory final : public kelp::playground::Story {
 public:
  bool stateful() const override { return true; }
  kelp::playground::StoryState make_state(kelp::el::StateRef, std::uint64_t) const override {
    return kelp::runtime::app_state(BlendModel{});
  }
  El state_view(kelp::runtime::AppState& state, const kelp::playground::StoryCx& cx) const override {
    const KitTheme t = KitTheme::base(cx.dark);
    const bool encoded = state.ref().as<BlendModel>().encoded;
    El square = El().key("blend-square").size(kSide, kSide).background(kHalfBlack);
    El panel = El()
                   .key("blend-switch")
                   .size(kSide * 2, kSide * 2)
                   .padding(kSide / 2)
                   .background(kWhite)
                   .on_press([](BlendModel& m, kelp::runtime::Tx& tx) {
                     m.encoded = !m.encoded;
                     tx.srgb_blend = m.encoded;
                   })
                   .child(std::move(square));
    El label = El::text(encoded ? "Blending sRGB-encoded values: press to blend in linear light"
                                : "Blending in linear light: press to blend sRGB-encoded values")
                   .key("blend-label")
                   .color(t.colors.text);
    return stage_page(t, El::column().gap(12).align_items(kelp::el::item_align::center).child(std::move(panel)).child(
                             std::move(label)));
  }
};

}  // namespace

std::vector<kelp::playground::RegisteredStory> blend_stories() {
  return {{.name = "Tooling/Blending", .story = std::make_shared<BlendStory>()}};
}

}  // namespace talvo::main
