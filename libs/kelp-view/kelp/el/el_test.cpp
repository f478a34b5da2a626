// The element value: defaults, shared records copied on write, appending
// children, bindings and the foreground colour.
#include "kelp/el/el.h"

#include <gtest/gtest.h>

#include "kelp/el/paint.h"
#include "kelp/text/icon.h"

namespace kelp::el {
namespace {

// Elements keep a pointer to this source, which the colour test checks by address, so it stands at
// namespace scope and outlives each element built from it.
const text::IconSource kDot{"<svg viewBox='0 0 2 2'><circle cx='1' cy='1' r='1'/></svg>", 16};

TEST(Element, GroupDefaults) {
  const El el = El::group();
  EXPECT_EQ(el.role(), "group");
  EXPECT_FALSE(el.key());
  EXPECT_TRUE(el.children().empty());
  EXPECT_EQ(el.paint().opacity, 1.0f);
  EXPECT_EQ(el.paint().factors, (std::array<float, 2>{1, 1}));
  EXPECT_FALSE(el.decoration());
  EXPECT_FALSE(el.control());
  EXPECT_FALSE(el.handlers_record());
  EXPECT_FALSE(el.text_body());
  EXPECT_FALSE(el.edit());
  EXPECT_FALSE(el.expand());
  EXPECT_FALSE(el.disabled());
  EXPECT_FALSE(el.secure());
  // A plain group holds no full style record, yet expand() still yields a complete style, here
  // with the row direction and an automatic width.
  EXPECT_FALSE(el.style().has_full());
  const auto full = el.style().expand();
  EXPECT_EQ(full.flex_direction, FlexDirection::Row);
  EXPECT_TRUE(full.size.width.is_auto());
}

TEST(Element, SharedDecorationIsCopiedOnWrite) {
  El first = El::group().shadow(BoxShadow{0, 1, 2, 0, Color{0, 0, 0, 1}, false});
  const El second = first;
  ASSERT_EQ(first.decoration(), second.decoration());
  // Copying the element copied only a reference, so one decoration record now has two holders. The
  // next write through either of them has to clone it first.
  EXPECT_EQ(first.paint().decoration.use_count(), 2u);

  // The write finds the record held by `second` too, so `first` gets a clone with the gradient and
  // lets go of the original. That is why the count seen from `second` falls from 2 to 1 below.
  first = std::move(first).gradient(Color{1, 0, 0, 1}, Color{0, 0, 1, 1});
  EXPECT_NE(first.decoration(), second.decoration());
  EXPECT_TRUE(first.decoration()->gradient);
  EXPECT_FALSE(second.decoration()->gradient);
  EXPECT_EQ(first.decoration()->shadows, second.decoration()->shadows);  // the clone is deep
  EXPECT_EQ(second.paint().decoration.use_count(), 1u);

  const Decoration* own = first.decoration();
  // The move matters here: a copy of `first` would be a second holder, the write would clone, and
  // the address compared below would change.
  first = std::move(first).decor_point(1, 2);
  EXPECT_EQ(first.decoration(), own);  // sole holder: written in place
}

TEST(Element, SharedShapeIsReferencedNotCopied) {
  // The shape is a counted record of its own inside the decoration. Cloning the decoration for the
  // border flag takes another reference to the same strokes, so the decorations differ while the
  // shape's count is 2.
  El a = El::group().shape({Stroke{{{0, 0}, {1, 1}}, Color{1, 1, 1, 1}, 1.0f}});
  const El b = a;
  a = std::move(a).border_in_layout();
  EXPECT_NE(a.decoration(), b.decoration());
  EXPECT_TRUE(a.decoration()->shape.same_record(b.decoration()->shape));
  EXPECT_EQ(b.decoration()->shape.use_count(), 2u);
}

TEST(Element, ControlAndTextRecordsAreCopiedOnWrite) {
  El first = El::text("hello").interaction_flag(true);
  const El second = first;
  // Each builder writes another record: composite() the control record, wrap() the text record.
  // Both are shared with `second` at this point, so each is cloned on its own, and `second` keeps
  // the focusable flag set before the copy.
  first = std::move(first).composite().wrap();
  EXPECT_EQ(first.control()->composite, 1);
  EXPECT_EQ(second.control()->composite, 0);
  EXPECT_EQ(second.control()->focusable, 1);
  EXPECT_EQ(first.text_body()->wrap, 1);
  EXPECT_EQ(second.text_body()->wrap, 0);
  EXPECT_EQ(second.text_body()->text, "hello");
}

TEST(Element, DroppingReleasesOneReferencePerRecord) {
  // This chain fills all four counted records: text, handlers, control and decoration. The copy in
  // the inner scope takes each count from 1 to 2, and its destruction must bring each back to
  // exactly 1.
  El retained = El::text("t").on_press([](int&, Tx&) {}).interaction_flag(true).shadow({});
  {
    const El view = retained;
    EXPECT_EQ(retained.text_record().use_count(), 2u);
    EXPECT_EQ(retained.handlers_record().use_count(), 2u);
    EXPECT_EQ(retained.control_record().use_count(), 2u);
    EXPECT_EQ(retained.paint().decoration.use_count(), 2u);
  }
  EXPECT_EQ(retained.text_record().use_count(), 1u);
  EXPECT_EQ(retained.handlers_record().use_count(), 1u);
  EXPECT_EQ(retained.control_record().use_count(), 1u);
  EXPECT_EQ(retained.paint().decoration.use_count(), 1u);
}

TEST(Element, ClearingBuildersNeverCreateADecoration) {
  const Color ink{1, 0, 0, 1};
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas below capture nothing; the colour
    // comes in as the argument.
    El (*build)(Color);
  };
  const Case cases[] = {
      {"border", [](Color c) { return El::group().border(2, c); }},
      {"equal sides", [](Color c) { return El::group().border_sides(1, 1, 1, 1, c); }},
      {"empty shape", [](Color) { return El::group().shape(std::vector<Stroke>{}); }},
      {"color without icon", [](Color c) { return El::group().color(c); }},
  };
  // None of these needs the record: a uniform border does without it, four equal sides count as
  // uniform, an empty stroke list draws nothing, and a group without an icon has nothing to tint.
  for (const Case& c : cases) EXPECT_FALSE(c.build(ink).decoration()) << c.name;
}

TEST(Element, AppendingDropsTheMemoAndPassesExpandUp) {
  auto memo = std::make_shared<const MemoHandle>();
  EXPECT_FALSE(El::group().memo(memo).child(El::group()).memo());
  // Even an absent child drops the memo, although, as the next line shows, it adds nothing to the
  // list.
  EXPECT_FALSE(El::group().memo(memo).child_opt(std::nullopt).memo());
  EXPECT_EQ(El::group().child_opt(std::nullopt).children().size(), 0u);

  // virtual_rows() sets expand on the element itself, and a parent takes the flag over when such a
  // child is appended.
  const El stack = El::group().virtual_rows(VirtualRows{}, 45.0f);
  EXPECT_TRUE(stack.expand());
  EXPECT_TRUE(El::group().child(stack).expand());
  std::vector<El> plain;
  plain.push_back(El::group());
  plain.push_back(El::text("x"));
  EXPECT_FALSE(El::group().children(std::move(plain)).expand());
  // An earlier expand stays when the new children have none.
  std::vector<El> more;
  more.push_back(El::group());
  EXPECT_TRUE(El::group().child(stack).children(std::move(more)).expand());
  // The expanding child comes last, so looking at the first child alone would miss it. The array
  // also shows that children() takes ranges other than vectors.
  EXPECT_TRUE(El::group().children(std::array<El, 3>{El::group(), El::group(), stack}).expand());
}

TEST(Element, ChildrenKeepTheirOrder) {
  const std::vector<std::string> names = {"a", "b", "c"};
  const El list = El::column()
                      .child(El::text("head"))
                      .children_map(names, [](const std::string& n) { return El::text(n).key(n); })
                      .child_opt(El::text("tail"));
  std::vector<std::string> texts;
  for (const El& c : list.children()) texts.push_back(c.text_body()->text);
  EXPECT_EQ(texts, (std::vector<std::string>{"head", "a", "b", "c", "tail"}));
}

TEST(Element, BindingsHoldOneEntryPerKind) {
  using runtime::live::BindingSource;
  // Each call makes a separate object, so comparing pointers later tells which source an entry
  // holds.
  auto source = [] { return std::make_shared<const BindingSource>(); };
  auto track = source(), thumb = source(), other = source();
  auto entry = [](std::shared_ptr<const BindingSource> s, BoundProperty kind,
                  std::optional<runtime::SpringSpec> spring = {}) {
    Binding b;
    b.source = std::move(s);
    b.kind = kind;
    b.spring = spring;
    return b;
  };
  El el = El::group().set_binding(entry(track, BoundProperty::frame)).set_binding(entry(other, BoundProperty::offset));
  // A second frame binding replaces the first in its place: the entries go from {frame: track,
  // offset: other} to {frame: thumb, offset: other}, with the size still 2 and the order
  // unchanged.
  el = std::move(el).set_binding(entry(thumb, BoundProperty::frame, runtime::SpringSpec{1, 0}));
  ASSERT_EQ(el.bindings().size(), 2u);
  EXPECT_EQ(el.bindings()[0].kind, BoundProperty::frame);
  EXPECT_EQ(el.bindings()[0].source, thumb);
  EXPECT_EQ(el.bindings()[0].spring->duration, 1.0f);
  EXPECT_EQ(el.bindings()[1].kind, BoundProperty::offset);
  // entry() moves its pointer into the binding, so the local `track` is the one holder left once
  // the element has let go of the old entry.
  EXPECT_EQ(track.use_count(), 1);  // the replaced source was released
  // No entry of kind trim exists yet, so this one goes to the end, even though its source was
  // bound before under another kind.
  el = std::move(el).set_binding(entry(track, BoundProperty::trim));
  EXPECT_EQ(el.bindings().back().kind, BoundProperty::trim);
}

TEST(Element, ColorReachesTextAndIcon) {
  const Color ink{0.2f, 0.4f, 0.6f, 1};
  const El text = El::text("x").color(ink);
  EXPECT_EQ(text.text_body()->color, ink);
  EXPECT_EQ(text.text_body()->color_set, 1);

  const El icon = El::icon(kDot, 12);
  EXPECT_EQ(icon.role(), "icon");
  EXPECT_EQ(icon.decoration()->icon, &kDot);
  EXPECT_EQ(icon.decoration()->icon_tint, (Color{1, 1, 1, 1}));
  // An untinted icon already reads as white, so the separate flag is what tells the default from a
  // white that was asked for.
  EXPECT_FALSE(icon.decoration()->tint_set);
  // `icon` is const, so the builder works on a copy. That copy shares the decoration until color()
  // writes, and the clone leaves the original tint white.
  const El tinted = El(icon).color(ink);
  EXPECT_EQ(tinted.decoration()->icon_tint, ink);
  EXPECT_TRUE(tinted.decoration()->tint_set);
  EXPECT_EQ(icon.decoration()->icon_tint, (Color{1, 1, 1, 1}));
  // The size is the 12 passed to El::icon, not the 16 given in the source.
  EXPECT_EQ(icon.style().width, 12.0f);
  EXPECT_EQ(icon.style().height, 12.0f);
}

TEST(Element, CopyIsDeepForOwnedParts) {
  // A gap of 8.3 makes the element hold a full style, while the gap of 4 set on the copy below
  // does without one. Each copy owns its style, so `a` keeps its full one.
  El a = El::column().gap(8.3f).child(El::text("kid")).key("k");
  ASSERT_TRUE(a.style().has_full());
  El b = a;
  b = std::move(b).gap(4).key("other");
  EXPECT_TRUE(a.style().has_full());
  EXPECT_FALSE(b.style().has_full());
  EXPECT_EQ(*a.key(), "k");
  EXPECT_EQ(a.children().size(), 1u);
  // The child lists are separate, but the children in them still refer to one text record, as
  // nothing has written to it.
  EXPECT_TRUE(a.children()[0].text_record().same_record(b.children()[0].text_record()));
}

}  // namespace
}  // namespace kelp::el
