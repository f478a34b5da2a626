#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "kelp_motion/scene/scene.h"

namespace kelp_motion {
namespace {

constexpr double kStampFrame = 1.0 / 60.0;

SceneNodeSpec stamp_spec(Rect r, std::optional<NodeId> parent = std::nullopt) {
  SceneNodeSpec s;
  s.parent = parent;
  s.rect = r;
  return s;
}

void step_frame(Scene& scene) {
  scene.store.set_time(scene.store.time() + kStampFrame);
  scene.frame();
}

template <typename T>
bool same_field_bytes(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Field by field, each compared by its own bytes: what a reader of the record sees.
bool same_record_fields(const ResolvedNode& a, const ResolvedNode& b) {
  return a.parent.has_value() == b.parent.has_value() && a.parent.value_or(0) == b.parent.value_or(0) &&
         a.state == b.state && a.exit_epoch == b.exit_epoch && a.id == b.id && same_field_bytes(a.rect, b.rect) &&
         same_field_bytes(a.origin, b.origin) && same_field_bytes(a.radii, b.radii) &&
         same_field_bytes(a.fill, b.fill) && same_field_bytes(a.mask, b.mask) &&
         same_field_bytes(a.feathers, b.feathers) && same_field_bytes(a.opacity, b.opacity) &&
         same_field_bytes(a.scale_x, b.scale_x) && same_field_bytes(a.scale_y, b.scale_y) &&
         same_field_bytes(a.rotation, b.rotation) && same_field_bytes(a.blur, b.blur) && a.flags == b.flags &&
         same_field_bytes(a.fade, b.fade) && a.flag == b.flag;
}

// A root with two children. Node 2 is watched.
struct StampScene {
  Scene scene;
  StampScene() {
    scene.insert(1, stamp_spec({0, 0, 100, 100}), false, 0);
    scene.insert(2, stamp_spec({0, 0, 50, 10}, 1), false, 0);
    scene.insert(3, stamp_spec({0, 20, 50, 10}, 1), false, 0);
    step_frame(scene);
    step_frame(scene);
  }
  const SceneNode& watched() const { return scene.node(*scene.slot_of(2)); }
};

// The stamp of a slot's resolved record stays exactly while the record keeps its bits and
// its node: a write of the same bits keeps it, any other write, a removal or a slot taken
// over gives a new one.
TEST(ResolvedStamp, StaysExactlyWhileTheRecordKeepsItsBitsAndItsNode) {
  struct Case {
    const char* what;
    std::function<void(Scene&)> change;
    bool same_life;  // the watched slot holds the node it held, without a break
  };
  const std::vector<Case> cases{
      {"nothing", [](Scene&) {}, true},
      {"the parent's fill",
       [](Scene& s) {
         s.retarget_color(1, prop::Fill, Invalidation::Colors, {1, 0, 0, 1});
       },
       true},
      {"the parent moved",
       [](Scene& s) {
         s.place(1, {4, 0, 100, 100});
       },
       true},
      {"the node's offset",
       [](Scene& s) {
         s.retarget2(2, prop::Offset, Invalidation::Offset, {0, 3.5f});
       },
       true},
      {"a zero offset of its own, written again",
       [](Scene& s) {
         s.retarget2(2, prop::Offset, Invalidation::Offset, {0, 0});
       },
       true},
      {"the node placed where it is",
       [](Scene& s) {
         s.place(2, {0, 0, 50, 10});
       },
       true},
      {"the node placed elsewhere",
       [](Scene& s) {
         s.place(2, {0, 1, 50, 10});
       },
       true},
      {"the node's opacity", [](Scene& s) { s.retarget1(2, prop::Opacity, Invalidation::Opacity, 0.5f); }, true},
      {"the node's offset springs",
       [](Scene& s) {
         s.spring2(2, prop::Offset, ValueKind::Point, {0, 6}, 0.2f, 0);
       },
       true},
      {"the node's opacity settles",
       [](Scene& s) { s.spring1(2, prop::Opacity, Invalidation::Opacity, 0.25f, 0.2f, 0); }, true},
      {"a sibling's offset",
       [](Scene& s) {
         s.retarget2(3, prop::Offset, Invalidation::Offset, {0, 1});
       },
       true},
      {"removed and inserted again alike",
       [](Scene& s) {
         s.remove_id(2);
         s.insert(2, stamp_spec({0, 0, 50, 10}, 1), false, 0);
       },
       false},
      {"its slot taken over, the node inserted again in another",
       [](Scene& s) {
         s.remove_id(3);
         s.remove_id(2);
         s.insert(3, stamp_spec({0, 20, 50, 10}, 1), false, 0);
         s.insert(2, stamp_spec({0, 0, 50, 10}, 1), false, 0);
       },
       false},
  };
  for (const Case& c : cases) {
    StampScene v;
    const std::uint32_t slot = *v.scene.slot_of(2);
    const ResolvedNode before = *v.watched().resolved;
    const std::uint64_t stamp = v.watched().resolved_stamp;
    ASSERT_NE(stamp, 0u) << c.what;
    c.change(v.scene);
    step_frame(v.scene);
    const SceneNode& now = v.scene.node(slot);
    ASSERT_TRUE(now.resolved) << c.what;
    if (c.same_life) {
      EXPECT_EQ(now.resolved_stamp == stamp, same_record_fields(before, *now.resolved)) << c.what;
    } else {
      EXPECT_NE(now.resolved_stamp, stamp) << c.what;
      EXPECT_NE(v.watched().resolved_stamp, stamp) << c.what;
    }
    // And the frames after, while whatever the change started runs and settles.
    for (int f = 0; f < 30; ++f) {
      const std::uint64_t last = v.watched().resolved_stamp;
      const ResolvedNode last_record = *v.watched().resolved;
      step_frame(v.scene);
      EXPECT_EQ(v.watched().resolved_stamp == last, same_record_fields(last_record, *v.watched().resolved))
          << c.what << " frame " << f;
    }
  }
}

// A scene made where another one was gives none of the stamps the other gave, though it
// holds the same node in the same slot with the same record.
TEST(ResolvedStamp, ASceneInTheSamePlaceGivesNewStamps) {
  std::optional<StampScene> v;
  v.emplace();
  const Scene* const first = &v->scene;
  const std::uint32_t slot = *v->scene.slot_of(2);
  const ResolvedNode record = *v->watched().resolved;
  const std::uint64_t stamp = v->watched().resolved_stamp;
  v.emplace();
  ASSERT_EQ(&v->scene, first);
  ASSERT_EQ(*v->scene.slot_of(2), slot);
  ASSERT_TRUE(same_record_fields(record, *v->watched().resolved));
  EXPECT_NE(v->watched().resolved_stamp, stamp);
}

// The record compare the stamp follows tells apart any field's bits, a zero's sign too.
TEST(ResolvedStamp, EveryResolvedFieldCounts) {
  const ResolvedNode base{.parent = 1, .id = 3, .rect = {1, 2, 3, 4}};
  const std::vector<std::function<void(ResolvedNode&)>> changes{
      [](ResolvedNode& r) { r.parent.reset(); },  [](ResolvedNode& r) { r.parent = 0; },
      [](ResolvedNode& r) { r.state = 2; },       [](ResolvedNode& r) { r.exit_epoch = 1; },
      [](ResolvedNode& r) { r.id = 4; },          [](ResolvedNode& r) { r.rect[0] = -0.0f; },
      [](ResolvedNode& r) { r.origin[1] = 1; },   [](ResolvedNode& r) { r.radii[3] = 1; },
      [](ResolvedNode& r) { r.fill[2] = 1; },     [](ResolvedNode& r) { r.mask[0] = 1; },
      [](ResolvedNode& r) { r.feathers[3] = 1; }, [](ResolvedNode& r) { r.opacity = 0.5f; },
      [](ResolvedNode& r) { r.scale_x = 2; },     [](ResolvedNode& r) { r.scale_y = 2; },
      [](ResolvedNode& r) { r.rotation = 1; },    [](ResolvedNode& r) { r.blur = 1; },
      [](ResolvedNode& r) { r.flags = 1; },       [](ResolvedNode& r) { r.fade = 0.5f; },
      [](ResolvedNode& r) { r.flag = 0; },
  };
  // The same values over other padding bytes.
  alignas(ResolvedNode) unsigned char storage[sizeof(ResolvedNode)];
  std::memset(storage, 0xa5, sizeof storage);
  const ResolvedNode* const copy = std::construct_at(reinterpret_cast<ResolvedNode*>(storage), base);
  EXPECT_EQ(same_resolved(base, *copy), same_record_fields(base, *copy));
  for (std::size_t k = 0; k < changes.size(); ++k) {
    ResolvedNode other = base;
    changes[k](other);
    ASSERT_FALSE(same_record_fields(base, other)) << "change " << k;
    EXPECT_FALSE(same_resolved(base, other)) << "change " << k;
    EXPECT_FALSE(same_resolved(other, base)) << "change " << k;
  }
}

}  // namespace
}  // namespace kelp_motion
