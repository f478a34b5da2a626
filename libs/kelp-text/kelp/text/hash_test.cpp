// The byte digest tells texts apart exactly when their bytes differ, whatever their
// length falls on among the digest's block and lane widths, and wherever they lie; the
// layout key tells block lists apart exactly when some paragraph reads them differently,
// and the content key spans and inline objects exactly when shaping reads them differently.
#include "kelp/text/hash.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "kelp/text/keys.h"

namespace kelp::text {
namespace {

// `n` bytes of a fixed pseudo-random sequence (with zero bytes among them).
std::string filled(std::size_t n, std::uint64_t seed) {
  std::string out(n, '\0');
  std::uint64_t x = seed * 0x9E3779B97F4A7C15ull + 1;
  for (char& c : out) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    c = static_cast<char>(x % 5 == 0 ? 0 : x >> 24);
  }
  return out;
}

std::vector<std::string> digest_texts() {
  std::vector<std::string> texts = {"", std::string(1, '\0'), std::string(2, '\0'), "a", "b", "ab", "ba"};
  // Lengths on each side of the word, the block, the lane round and the long path.
  const std::size_t lengths[] = {7, 8, 9, 15, 16, 17, 31, 32, 33, 63, 64, 65, 255, 256, 257, 319, 320, 321, 1 << 20};
  for (const std::size_t n : lengths) {
    const std::string base = filled(n, n);
    texts.push_back(base);
    texts.push_back(base + '\0');  // a zero byte more: the tail's filling must not hide it
    for (const std::size_t at : {std::size_t{0}, n / 2, n - 1}) {
      std::string changed = base;
      changed[at] = static_cast<char>(changed[at] ^ 1);
      texts.push_back(changed);
    }
    // The same length of zero bytes, and two halves swapped (equal words in other places).
    texts.push_back(std::string(n, '\0'));
    texts.push_back(base.substr(n / 2) + base.substr(0, n / 2));
  }
  return texts;
}

TEST(DigestBytes, DiffersExactlyWhenTheBytesDiffer) {
  const std::vector<std::string> texts = digest_texts();
  std::vector<std::uint64_t> digests;
  for (const std::string& t : texts) digests.push_back(digest_bytes(t));
  for (std::size_t i = 0; i < texts.size(); ++i) {
    for (std::size_t j = i + 1; j < texts.size(); ++j) {
      EXPECT_EQ(digests[i] == digests[j], texts[i] == texts[j])
          << "texts " << i << " and " << j << " of sizes " << texts[i].size() << " and " << texts[j].size();
    }
  }
}

TEST(DigestBytes, ReadsTheBytesNotWhereTheyLie) {
  for (const std::string& t : digest_texts()) {
    // A copy at every offset within a word: unaligned reads see the same bytes.
    for (std::size_t shift = 1; shift < 8; ++shift) {
      std::string room(shift, 'z');
      room += t;
      EXPECT_EQ(digest_bytes(std::string_view(room).substr(shift)), digest_bytes(t))
          << "size " << t.size() << " at offset " << shift;
    }
  }
}

// What a paragraph reads of its block: the kind, and the level of a list item.
std::vector<BlockKind> as_read(std::vector<BlockKind> blocks) {
  for (BlockKind& b : blocks) {
    if (b.kind != 1 && b.kind != 2) b.level = 0;
  }
  return blocks;
}

std::vector<std::vector<BlockKind>> block_lists() {
  std::vector<std::vector<BlockKind>> lists = {{}};
  // Counts on each side of the four blocks of a word and the eight of a product.
  for (const std::size_t n : {1, 3, 4, 5, 7, 8, 9, 15, 16, 17}) {
    std::vector<BlockKind> base(n);
    for (std::size_t i = 0; i < n; ++i) base[i] = {.kind = static_cast<std::uint8_t>(i % 5), .level = 0};
    lists.push_back(base);
    std::vector<BlockKind> longer = base;
    longer.push_back({});  // a plain paragraph more: the filling of the last word must not hide it
    lists.push_back(longer);
    for (const std::size_t at : {std::size_t{0}, n / 2, n - 1}) {
      // A level under every kind (read only for list items), and the kind itself changed.
      for (const std::uint8_t kind : {0, 1, 2, 3, 4, 255}) {
        std::vector<BlockKind> changed = base;
        changed[at] = {.kind = kind, .level = 2};
        lists.push_back(changed);
      }
      std::vector<BlockKind> deeper = base;
      deeper[at] = {.kind = 1, .level = 3};
      lists.push_back(deeper);
    }
  }
  return lists;
}

TEST(LayoutKey, TellsBlocksApartExactlyWhenAParagraphReadsThemApart) {
  const std::vector<std::vector<BlockKind>> lists = block_lists();
  const auto key = [](const std::vector<BlockKind>& blocks) {
    const std::span<const BlockKind> view(blocks);
    return layout_key(42, 1, 300, LineAlign::Start, &view);
  };
  for (std::size_t i = 0; i < lists.size(); ++i) {
    for (std::size_t j = i + 1; j < lists.size(); ++j) {
      EXPECT_EQ(key(lists[i]) == key(lists[j]), as_read(lists[i]) == as_read(lists[j]))
          << "lists " << i << " and " << j << " of sizes " << lists[i].size() << " and " << lists[j].size();
    }
  }
}

// Each list of `base` with one item changed by each of `changes`, at the first, the middle
// and the last item, for lengths around the words the keys pack items into.
template <class T>
std::vector<std::vector<T>> changed_lists(const std::function<T(std::size_t)>& base,
                                          const std::vector<std::function<void(T&)>>& changes) {
  std::vector<std::vector<T>> lists = {{}};
  for (const std::size_t n : {1, 2, 15, 16, 17, 33}) {
    std::vector<T> items;
    for (std::size_t i = 0; i < n; ++i) items.push_back(base(i));
    lists.push_back(items);
    for (const std::size_t at : {std::size_t{0}, n / 2, n - 1}) {
      for (const auto& change : changes) {
        std::vector<T> changed = items;
        change(changed[at]);
        lists.push_back(changed);
      }
    }
  }
  return lists;
}

template <class T, class Read, class Key>
void expect_keys_follow_reads(const std::vector<std::vector<T>>& lists, Read read, Key key) {
  const auto as_read = [&](const std::vector<T>& list) {
    std::vector<decltype(read(list[0]))> out;
    for (const T& item : list) out.push_back(read(item));
    return out;
  };
  for (std::size_t i = 0; i < lists.size(); ++i) {
    for (std::size_t j = i + 1; j < lists.size(); ++j) {
      EXPECT_EQ(key(lists[i]) == key(lists[j]), as_read(lists[i]) == as_read(lists[j]))
          << "lists " << i << " and " << j << " of sizes " << lists[i].size() << " and " << lists[j].size();
    }
  }
}

TEST(ContentKey, TellsSpansApartExactlyWhenShapingReadsThemApart) {
  const auto base = [](std::size_t i) {
    TextSpan s;
    s.start = static_cast<std::uint32_t>(4 * i);
    s.end = static_cast<std::uint32_t>(4 * i + 3);
    if (i % 3 == 0) s.weight = 700;
    if (i % 4 == 1) s.size = 18;
    s.italic = i % 5 == 2;
    return s;
  };
  const std::vector<std::function<void(TextSpan&)>> changes = {
      [](TextSpan& s) { ++s.start; },
      [](TextSpan& s) { ++s.end; },
      [](TextSpan& s) { s.code = !s.code; },
      [](TextSpan& s) { s.italic = !s.italic; },
      [](TextSpan& s) { s.weight = s.weight ? std::nullopt : std::optional<float>(0.0f); },
      [](TextSpan& s) { s.weight = s.weight.value_or(0.0f) + 100; },
      [](TextSpan& s) { s.size = s.size ? std::nullopt : std::optional<float>(0.0f); },
      [](TextSpan& s) { s.size = s.size.value_or(0.0f) + 1; },
      // Paint only: the same key.
      [](TextSpan& s) { s.color = Color{1, 0, 0, 1}; },
  };
  const TextStyle style;
  expect_keys_follow_reads(
      changed_lists<TextSpan>(base, changes),
      [](const TextSpan& s) { return std::make_tuple(s.start, s.end, s.code, s.italic, s.weight, s.size); },
      [&](const std::vector<TextSpan>& spans) { return cache_key("some text", spans, style, 1, 0, 0, {}); });
}

TEST(ContentKey, TellsObjectsApartExactlyWhenShapingReadsThemApart) {
  const auto base = [](std::size_t i) {
    InlineObject o;
    o.start = static_cast<std::uint32_t>(4 * i);
    o.end = static_cast<std::uint32_t>(4 * i + 2);
    o.leading_icon = i % 3 == 0;
    if (i % 2 == 0) o.label = MeasuredLabel{.width = 10.0f + static_cast<float>(i), .extra = 2};
    return o;
  };
  const std::vector<std::function<void(InlineObject&)>> changes = {
      [](InlineObject& o) { ++o.start; },
      [](InlineObject& o) { ++o.end; },
      [](InlineObject& o) { o.leading_icon = !o.leading_icon; },
      [](InlineObject& o) { o.label = o.label ? std::nullopt : std::optional<MeasuredLabel>(MeasuredLabel{}); },
      [](InlineObject& o) { o.label = MeasuredLabel{.width = o.label ? o.label->width + 1 : 1, .extra = 2}; },
      [](InlineObject& o) { o.label = MeasuredLabel{.width = o.label ? o.label->width : 0, .extra = 3}; },
  };
  const TextStyle style;
  expect_keys_follow_reads(
      changed_lists<InlineObject>(base, changes),
      [](const InlineObject& o) { return std::make_tuple(o.start, o.end, o.leading_icon, o.label); },
      [&](const std::vector<InlineObject>& objects) { return cache_key("some text", {}, style, 1, 0, 0, objects); });
}

}  // namespace
// The spans of `changed_lists` with paddings on some of them.
TextSpan padded_span(std::size_t i) {
  TextSpan s;
  s.start = static_cast<std::uint32_t>(4 * i);
  s.end = static_cast<std::uint32_t>(4 * i + 3);
  if (i % 3 == 0) s.weight = 700;
  if (i % 4 == 1) s.background_padding = 2;
  return s;
}

TEST(PaddingDigest, TellsPaddingsApartExactlyWhenTheyDiffer) {
  const std::vector<std::function<void(TextSpan&)>> changes = {
      [](TextSpan& s) { s.background_padding += 1; },
      [](TextSpan& s) { s.background_padding = 0; },
      [](TextSpan& s) { s.background_padding = -0.0f; },
      // Not a padding: the same digest.
      [](TextSpan& s) { ++s.end; },
      [](TextSpan& s) {
        s.background = Color{0, 0, 1, 1};
      },
  };
  expect_keys_follow_reads(
      changed_lists<TextSpan>(padded_span, changes),
      // A padding of zero, of either sign, is none.
      [](const TextSpan& s) { return s.background_padding == 0 ? 0.0f : s.background_padding; },
      [](const std::vector<TextSpan>& spans) { return padding_digest(spans); });
}

TEST(ContentKey, MadeWithThePaddingsIsTheKeyAndDigestMadeApart) {
  const std::vector<std::function<void(TextSpan&)>> changes = {
      [](TextSpan& s) { s.background_padding += 1; },
      [](TextSpan& s) { s.size = 20; },
  };
  std::vector<InlineObject> objects(2);
  objects[1] = {.leading_icon = true, .label = MeasuredLabel{.width = 12, .extra = 1}, .start = 4, .end = 8};
  const TextStyle style;
  for (const std::vector<TextSpan>& spans : changed_lists<TextSpan>(padded_span, changes)) {
    for (const std::uint8_t flag : {0, 1}) {
      for (const std::span<const InlineObject> objs :
           {std::span<const InlineObject>(), std::span<const InlineObject>(objects)}) {
        const KeyAndPadding both = cache_key_and_padding("some text", spans, style, 1.5f, flag, 0, objs);
        EXPECT_EQ(both.key, cache_key("some text", spans, style, 1.5f, flag, 0, objs))
            << spans.size() << " spans, flag " << int{flag} << ", " << objs.size() << " objects";
        EXPECT_EQ(both.padding, padding_digest(spans)) << spans.size() << " spans";
      }
    }
  }
}

}  // namespace kelp::text
