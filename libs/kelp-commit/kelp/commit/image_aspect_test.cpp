/*
 * Commits small trees with one box and checks which ratio ends up in the box's visual record and
 * which in its layout style. Sizes are recorded by hand in place of decoding, so a test can turn a
 * picture from unknown to known between a commit and a refresh. The commit has to come first: a
 * refresh looks only at nodes that already carry a ratio, even one of 0.
 */
#include "kelp/commit/image_aspect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "kelp/commit/flat_node.h"
#include "kelp/commit/retained.h"
#include "kelp/el/el.h"

namespace kelp::commit {
namespace {

using el::El;

constexpr std::string_view kWide = "/pictures/wide.png";  // 200 x 100 once decoded

El picture(std::string_view source, El box) {
  box.decor_mut().image = el::ImageSource{.source = std::string(source)};
  return box;
}

// One window's commits against its picture sizes.
struct AspectWindow {
  pixels::ImageSizes sizes;
  Retained retained;
  // Commits read the sizes through this pointer to the neighbouring member, so the struct must
  // stay where it was built.
  AspectWindow() { retained.image_sizes = &sizes; }
  FlatNode& commit(El box) {
    install(retained, flatten_root(retained, El::group().key("kelp-frame").child(std::move(box).key("box")), 1.0f, {}));
    // The frame root is at 0 and its only child, the box, follows at 1.
    return retained.list.at(1);
  }
};

std::optional<float> style_ratio(const Retained& r, const FlatNode& n) {
  // The layout style sits in the store under the node's slot, apart from the visual record, so a
  // test can see the two differ.
  return r.store.node(n.layout_slot).style.expand().aspect_ratio;
}

TEST(ImageAspect, AnImageBoxWithOneSideLeftToLayoutTakesItsPicturesRatio) {
  struct Case {
    std::string name;
    El box;
    std::optional<float> recorded;  // in the visual record
    std::optional<float> style;     // in the layout style
  };
  El set_ratio = El::column().height(40);
  set_ratio.style_mut().set_aspect_ratio(3.0f);
  // The picture is 200 by 100, so the ratio is 2 whichever side is set; the last box keeps its own
  // 3 and records nothing.
  Case cases[] = {
      {"height set", El::column().height(40), 2.0f, 2.0f},
      {"width set", El::column().width(50), 2.0f, 2.0f},
      {"both auto", El::column(), std::nullopt, std::nullopt},
      {"both set", El::column().size(30, 40), std::nullopt, std::nullopt},
      {"own ratio", std::move(set_ratio), std::nullopt, 3.0f},
  };
  for (Case& c : cases) {
    AspectWindow w;
    w.sizes.record(kWide, {200, 100});
    const FlatNode& n = w.commit(picture(kWide, std::move(c.box)));
    // A node with nothing to record may have no visual at all, so the pointer is tested first.
    const std::optional<float> recorded = n.visual ? n.visual->image_aspect : std::nullopt;
    EXPECT_EQ(recorded, c.recorded) << c.name;
    EXPECT_EQ(style_ratio(w.retained, n), c.style) << c.name;
  }
}

TEST(ImageAspect, APictureNotYetDecodedIsRecordedAsZeroAndLeavesTheStyleAlone) {
  AspectWindow w;
  const FlatNode& n = w.commit(picture(kWide, El::column().height(40)));
  ASSERT_TRUE(n.visual);
  // Here 0 is a recorded value that keeps the box in later refreshes; an empty optional would make
  // them pass it over.
  EXPECT_EQ(n.visual->image_aspect, 0.0f);
  EXPECT_FALSE(style_ratio(w.retained, n));

  // A picture with an empty side also has ratio 0.
  w.sizes.record(kWide, {0, 100});
  EXPECT_EQ(w.commit(picture(kWide, El::column().height(40))).visual->image_aspect, 0.0f);
}

TEST(ImageAspect, WithoutPictureSizesOrAPictureNoRatioIsTaken) {
  Retained without_sizes;
  install(without_sizes, flatten_root(without_sizes,
                                      El::group().key("kelp-frame").child(picture(kWide, El::column().height(40))),
                                      1.0f, {}));
  EXPECT_FALSE(without_sizes.list.at(1).visual);

  AspectWindow w;
  EXPECT_FALSE(w.commit(El::column().height(40)).visual);
}

TEST(ImageAspect, TheWatchStoresEveryChangedRatioAndReportsItsNode) {
  AspectWindow w;
  w.commit(picture(kWide, El::column().height(40)));
  FlatList& nodes = w.retained.list;
  const NodeId box = nodes.at(1).id;
  EXPECT_TRUE(image_aspect::refresh(nodes, w.sizes).empty());  // still unknown: 0 = 0

  w.sizes.record(kWide, {200, 100});
  // The stored 0 differs from 200 / 100 = 2, so the box is reported; the root has no picture and
  // is passed over.
  EXPECT_EQ(image_aspect::refresh(nodes, w.sizes), std::vector<NodeId>{box});
  EXPECT_EQ(nodes.at(1).visual->image_aspect, 2.0f);
  EXPECT_TRUE(image_aspect::refresh(nodes, w.sizes).empty());  // stored: no change

  w.sizes.record(kWide, {100, 100});
  EXPECT_EQ(image_aspect::refresh(nodes, w.sizes), std::vector<NodeId>{box});
  EXPECT_EQ(nodes.at(1).visual->image_aspect, 1.0f);

  // A stored ratio that is not a number never equals the picture's.
  visual_mut(nodes.at(1)).image_aspect = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(image_aspect::refresh(nodes, w.sizes), std::vector<NodeId>{box});
  EXPECT_EQ(nodes.at(1).visual->image_aspect, 1.0f);
}

TEST(ImageAspect, TheWatchCopiesASharedRecordBeforeChangingIt) {
  AspectWindow w;
  w.commit(picture(kWide, El::column().height(40)));
  FlatList& nodes = w.retained.list;
  // This second reference makes the record shared; a write in place would turn the 0 seen through
  // it into 2.
  const Rc<el::VisualRecord> held = nodes.at(1).visual;  // another holder, as a memo's would be
  w.sizes.record(kWide, {200, 100});
  image_aspect::refresh(nodes, w.sizes);
  EXPECT_EQ(held->image_aspect, 0.0f);
  EXPECT_EQ(nodes.at(1).visual->image_aspect, 2.0f);
}

}  // namespace
}  // namespace kelp::commit
