// Image boxes sized by their pictures through the whole road: the view gives a box only
// its height, the picture's size becomes known when the frame its decode wakes draws it,
// and the next frame's aspect watch lays the box out again at the picture's ratio.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "kelp/commit/flat_node.h"
#include "kelp/el/el.h"
#include "kelp/pixels/testing/golden_image.h"
#include "kelp/runtime/paint/paint_service.h"
#include "kelp/runtime/paint/testing/pictures.h"
#include "kelp/runtime/paint/window_services.h"
#include "kelp/runtime/runtime.h"
#include "kelp/text/text_cx.h"

namespace kelp::runtime::paint {
namespace {

namespace fs = std::filesystem;
using pixels::RgbaImage;

struct AspectState {};

std::string shown_source;  // the picture the view shows, chosen by the test

el::El photo_view(el::StateRef) {
  el::El photo = el::El::column().key("photo").height(40);
  photo.decor_mut().image = el::ImageSource{.source = shown_source, .srcset = std::nullopt, .fit = el::ImageFit::Fill};
  return el::El::column().key("app").size(300, 200).align_items(el::item_align::start).child(std::move(photo));
}

RgbaImage grey(std::uint32_t w, std::uint32_t h) {
  return RgbaImage{.width = w, .height = h, .pixels = std::vector<std::uint8_t>(std::size_t{w} * h * 4, 128)};
}

const commit::FlatNode& photo(const runtime::Runtime& rt) {
  const auto at = std::ranges::find_if(rt.nodes, [](const commit::FlatNode& n) { return n.key == "photo"; });
  EXPECT_NE(at, rt.nodes.end());
  return *at;
}

// The drawn picture's width in device pixels; none when nothing is drawn.
std::optional<float> drawn_width(const PaintRoad& road) {
  for (const draw::Instance& in : road.tables().list.instances) {
    if (draw::kind_of(in) == static_cast<int>(draw::InstanceKind::Image)) return in.rect.z;
  }
  return std::nullopt;
}

TEST(ImageAspectRoad, AnImageBoxTakesItsPicturesRatioOnceThePictureIsDecoded) {
  const fs::path folder = fs::temp_directory_path() / ("kelp-image-aspect-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const std::string wide = (folder / "wide.png").string(), tall = (folder / "tall.png").string();
  ASSERT_TRUE(pixels::testing::write_png(wide, grey(200, 100)));
  ASSERT_TRUE(pixels::testing::write_png(tall, grey(50, 100)));
  shown_source = wide;

  runtime::Services services = window_services();
  PaintRoad& road = dynamic_cast<PaintRoad&>(*services.paint);
  runtime::Runtime rt({}, photo_view, runtime::app_state(AspectState{}), false,
                      std::make_unique<text::TextCx>(std::vector<std::vector<std::uint8_t>>{}, "Inter", "Inter"), 300,
                      200, 2, std::move(services));

  const testing::HostWakes host(rt);
  // The first frame lays the box out before anything knows the picture: no width yet.
  // Painting asks for the picture, which is decoded off the frame's thread; the frame its
  // answer wakes draws it and learns its size, and asks for another frame.
  rt.frame(0.0, 0.0);
  EXPECT_EQ(photo(rt).width(), 0.0f);
  EXPECT_EQ(photo(rt).height(), 40.0f);
  EXPECT_EQ(testing::frame_until_pictures(rt, road, host), 1);
  EXPECT_TRUE(rt.animating);
  EXPECT_EQ(photo(rt).width(), 0.0f);
  EXPECT_TRUE(rt.aspect_watch);

  // The watch sees the ratio 2 and the box is laid out again: 80 x 40 points. Once its
  // growth has played, it is drawn at twice that in pixels.
  rt.frame(0.0, 0.0);
  EXPECT_EQ(photo(rt).width(), 80.0f);
  EXPECT_EQ(photo(rt).height(), 40.0f);
  rt.frame(1.0, 1.0);
  EXPECT_EQ(drawn_width(road), 160.0f);
  const std::uint64_t commits = rt.commit_count;
  rt.frame(0.0, 0.0);
  EXPECT_EQ(rt.commit_count, commits);  // a known ratio that stays asks for nothing

  // Another picture: its ratio is unknown until it is decoded, then 0.5.
  shown_source = tall;
  rt.needs_commit = true;
  rt.frame(0.0, 0.0);
  EXPECT_EQ(photo(rt).width(), 0.0f);
  ASSERT_TRUE(testing::frame_until_pictures(rt, road, host));
  rt.frame(0.0, 0.0);
  EXPECT_EQ(photo(rt).width(), 20.0f);
  rt.frame(1.0, 1.0);
  EXPECT_EQ(drawn_width(road), 40.0f);
  fs::remove_all(folder);
}

}  // namespace
}  // namespace kelp::runtime::paint
