// Text layout keys through real runtime frames: each text record gets its
// layout-cache key at commit, the same key text layout files the text under;
// a memoised section handed back keeps its records and keys, so its texts are
// found again without being shaped; a changed text gets a new key and is the
// one text shaped; a committed record that the view changes afterwards is laid
// out as what it became, not under the key of what it was.
#include <gtest/gtest.h>

#include <bit>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kelp/commit/flat_node.h"
#include "kelp/el/el.h"
#include "kelp/runtime/paint/window_services.h"
#include "kelp/runtime/runtime.h"
#include "kelp/text/text_cx.h"

namespace kelp::runtime {
namespace {

using el::El;

// Sections of two labels: a changing one ("s<i>/n") and a constant one ("s<i>/c").
// A section is built again only when its text changed; otherwise the view hands back
// its last build, which the commit takes over as it was.
struct Labels {
  std::vector<std::string> texts;
  std::vector<std::optional<std::string>> built_for;
  std::vector<El> built;
  // A label built once and kept, handed to the view at the size below.
  El kept = El::text("kept label").key("kept").color({0.9f, 0.9f, 0.9f, 1});
  float kept_size = 13;
};

El section(std::size_t i, const std::string& text) {
  El s = El::column().key("s" + std::to_string(i)).child(El::text(text).key("n")).child(El::text("constant").key("c"));
  auto handle = std::make_shared<const el::MemoHandle>(
      el::MemoHandle{.key = std::hash<std::string>{}(text) ^ i, .valid = true, .element = s});
  return std::move(s).memo(std::move(handle));
}

El labels_view(el::StateRef state) {
  Labels& labels = state.as<Labels>();
  labels.built.resize(labels.texts.size());
  labels.built_for.resize(labels.texts.size());
  El root = El::column().key("app");
  for (std::size_t i = 0; i < labels.texts.size(); ++i) {
    if (labels.built_for[i] != labels.texts[i]) {
      labels.built[i] = section(i, labels.texts[i]);
      labels.built_for[i] = labels.texts[i];
    }
    root = std::move(root).child(El(labels.built[i]));
  }
  El kept = El(labels.kept);
  if (kept.text_body()->style.size != labels.kept_size) {
    el::TextStyle style = kept.text_body()->style;
    style.size = labels.kept_size;
    kept = std::move(kept).text_style(style);
  }
  return std::move(root).child(std::move(kept));
}

struct KeyWindow {
  std::unique_ptr<Runtime> rt;

  explicit KeyWindow(std::vector<std::string> texts)
      : rt(std::make_unique<Runtime>(
            WindowDescription{}, labels_view, app_state(Labels{.texts = std::move(texts)}), true,
            std::make_unique<text::TextCx>(std::vector<std::vector<std::uint8_t>>{}, "Inter", "Inter"), 400.0f, 300.0f,
            1.0f, paint::window_services())) {
    // The view runs in every frame, as it does while the application's state moves.
    rt->tick = [](el::StateRef, Tx&, double) { return true; };
    rt->frame(0.016, 0.016);
  }
  Labels& labels() { return static_cast<AppStateOf<Labels>&>(*rt->state).value; }
  const commit::FlatNode& at(std::string_view path) const {
    for (const commit::FlatNode& n : rt->nodes) {
      if (n.key_path.ends_with(path)) return n;
    }
    ADD_FAILURE() << "no node " << path;
    static const commit::FlatNode none;
    return none;
  }
  std::uint64_t key_of(std::string_view path) const {
    const commit::FlatNode& n = at(path);
    if (!n.text || !n.text->layout_key) {
      ADD_FAILURE() << path << " holds no layout key";
      return 0;
    }
    EXPECT_EQ(std::bit_cast<std::uint32_t>(n.text->layout_key->width), std::bit_cast<std::uint32_t>(rt->scale)) << path;
    return n.text->layout_key->key;
  }
};

std::vector<std::string> text_paths(const KeyWindow& w) {
  std::vector<std::string> out;
  for (const commit::FlatNode& n : w.rt->nodes) {
    if (n.text) out.push_back(n.key_path);
  }
  return out;
}

TEST(TextKeys, EveryTextIsFiledUnderTheKeyItsRecordCarries) {
  KeyWindow w({"first", "second", "third"});
  const std::vector<std::string> paths = text_paths(w);
  ASSERT_EQ(paths.size(), 7u);
  for (const std::string& path : paths) {
    const std::uint64_t key = w.key_of(path);
    // Single-line texts at the start are filed under their content key itself.
    EXPECT_TRUE(w.rt->text_cx->layouts.contains(key)) << path;
    EXPECT_TRUE(w.at(path).text_layout.same_record(w.rt->text_cx->layouts.at(key).value)) << path;
  }
}

TEST(TextKeys, OnlyTheChangedTextIsShapedAgainAndGetsANewKey) {
  KeyWindow w({"first", "second", "third"});
  std::vector<std::uint64_t> before;
  std::vector<const el::TextBody*> records;
  const std::vector<std::string> paths = text_paths(w);
  for (const std::string& path : paths) {
    before.push_back(w.key_of(path));
    records.push_back(w.at(path).text.get());
  }
  const std::uint32_t shaped = w.rt->text_cx->full_layouts;

  w.labels().texts[1] = "second, changed";
  w.rt->frame(0.016, 0.016);

  EXPECT_EQ(w.rt->text_cx->full_layouts, shaped + 1);
  ASSERT_EQ(text_paths(w), paths);
  for (std::size_t i = 0; i < paths.size(); ++i) {
    const bool changed = paths[i].ends_with("app/s1/n");
    EXPECT_EQ(w.key_of(paths[i]) != before[i], changed) << paths[i];
    // The sections handed back keep their records, with the keys worked out before.
    if (!paths[i].contains("app/s1/")) {
      EXPECT_EQ(w.at(paths[i]).text.get(), records[i]) << paths[i];
    }
  }
  EXPECT_GT(w.at("app/s1/n").text_layout->width, w.at("app/s0/n").text_layout->width);
}

TEST(TextKeys, ARecordChangedAfterItsCommitIsLaidOutAsItBecame) {
  KeyWindow w({"first"});
  const std::uint64_t small_key = w.key_of("app/kept");
  const float small_height = w.at("app/kept").text_layout->height;
  // The view's kept element shares its record with the committed node, key and all.
  ASSERT_TRUE(w.labels().kept.text_record().same_record(w.at("app/kept").text));

  w.labels().kept_size = 26;
  w.rt->frame(0.016, 0.016);

  EXPECT_NE(w.key_of("app/kept"), small_key);
  EXPECT_GT(w.at("app/kept").text_layout->height, 1.5f * small_height);
  // The kept element itself still holds the record of its own size and key.
  EXPECT_EQ(w.labels().kept.text_body()->style.size, 13);
  ASSERT_TRUE(w.labels().kept.text_body()->layout_key);
  EXPECT_EQ(w.labels().kept.text_body()->layout_key->key, small_key);
}

}  // namespace
}  // namespace kelp::runtime
