// A child list given back is handed out again, with its elements gone, for requests up to
// the least room of its class (a power of two) and never for more; the kept lists hold no
// more than their room; and an element whose children grow through kept lists holds them
// in order. Every case runs on a thread of its own, whose kept lists start empty.
#include "kelp/el/child_lists.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/testing/counting_new.h"
#include "kelp/el/el.h"
#include "kelp/el/paint.h"

namespace kelp::el {
namespace {

std::vector<El> list_with_room(std::size_t capacity) {
  std::vector<El> list;
  list.reserve(capacity);
  list.push_back(El::group());
  return list;
}

TEST(ChildLists, AGivenListServesRequestsUpToItsClassesLeastRoom) {
  struct Case {
    std::size_t given_capacity;
    std::size_t requested;
    bool reused;
  };
  const Case cases[] = {{1, 1, true},  {4, 3, true},  {4, 4, true},  {7, 4, true}, {16, 9, true},
                        {7, 5, false}, {3, 4, false}, {5, 8, false}, {2, 1, false}};
  for (const Case& c : cases) {
    std::thread([&] {
      std::vector<El> list = list_with_room(c.given_capacity);
      const El* const storage = list.data();
      child_lists::give(list);
      EXPECT_EQ(list.capacity(), 0u);
      const std::vector<El> taken = child_lists::take(c.requested);
      EXPECT_TRUE(taken.empty());
      EXPECT_GE(taken.capacity(), c.requested);
      EXPECT_EQ(taken.data() == storage, c.reused) << c.given_capacity << " for " << c.requested;
    }).join();
  }
}

TEST(ChildLists, GivingBackReleasesTheElements) {
  std::thread([] {
    El painted = El::group().background({1, 0, 0, 1});
    const Rc<PaintProps> record = painted.paint_record();
    std::vector<El> list;
    list.push_back(std::move(painted));
    EXPECT_EQ(record.use_count(), 2u);
    child_lists::give(list);
    EXPECT_EQ(record.use_count(), 1u);
  }).join();
}

// A view rebuilt every frame, whose last build goes whole rather than through the commit
// (as a memoised section held in a shared list does): once warm, building a column of
// keyed, painted rows of text and releasing the one before takes no heap block. The
// column's list and each row's come back from the kept lists, their records from the pool.
TEST(ChildLists, ARebuiltViewWhoseLastBuildGoesTakesNoHeapBlock) {
  std::thread([] {
    const auto build = [](int frame) {
      El column = El::column().key("rows");
      for (int r = 0; r < 49; ++r) {
        const std::string text = "row " + std::to_string(r) + (r == frame % 49 ? " #" : "");
        column = std::move(column).child(
            El::group().key("r" + std::to_string(r)).background({0.1f, 0.1f, 0.1f, 1}).child(El::text(text)));
      }
      return column;
    };
    std::optional<El> last;
    const auto next = [&](int frame) {
      last.reset();
      last.emplace(build(frame));
    };
    for (int frame = 0; frame < 5; ++frame) next(frame);
    const std::size_t before = bench_support::heap_blocks();
    for (int frame = 5; frame < 25; ++frame) next(frame);
    EXPECT_EQ(bench_support::heap_blocks() - before, 0u);
    EXPECT_EQ(last->children().size(), 49u);
    EXPECT_EQ(last->children()[24].children()[0].text_body()->text, "row 24 #");
  }).join();
}

TEST(ChildLists, TheKeptListsHoldNoMoreThanTheirRoom) {
  std::thread([] {
    // As many lists of 64 elements as the room holds are kept.
    const std::size_t fits = child_lists::kKeptBytes / (64 * sizeof(El));
    std::vector<const El*> given;
    for (std::size_t i = 0; i < fits + 1; ++i) {
      std::vector<El> list = list_with_room(64);
      given.push_back(list.data());
      child_lists::give(list);
    }
    std::vector<std::vector<El>> taken;
    for (std::size_t i = 0; i < fits + 1; ++i) taken.push_back(child_lists::take(64));
    // Kept last in, first out; the one beyond the room was freed, and the last take is new.
    for (std::size_t i = 0; i < fits; ++i) EXPECT_EQ(taken[i].data(), given[fits - 1 - i]) << i;
    EXPECT_GE(taken[fits].capacity(), 64u);
  }).join();
}

TEST(ChildLists, ChildrenAppendedThroughKeptListsStayInOrder) {
  struct Case {
    const char* name;
    std::size_t children;
    bool one_call;  // appended in one call, else one by one
  };
  const Case cases[] = {{"one by one", 70, false}, {"in one call", 70, true}, {"a single child", 1, false}};
  for (const Case& c : cases) {
    std::thread([&] {
      // Lists of every class up to 128 elements wait to be taken, each holding an element
      // whose key must not reappear.
      for (std::size_t capacity = 1; capacity <= 128; capacity *= 2) {
        std::vector<El> list = list_with_room(capacity);
        list[0] = El::group().key("gone");
        child_lists::give(list);
      }
      std::vector<El> items;
      for (std::size_t i = 0; i < c.children; ++i) items.push_back(El::group().key("k" + std::to_string(i)));
      El parent = El::column();
      if (c.one_call) {
        parent = std::move(parent).children(std::move(items));
      } else {
        for (El& item : items) parent = std::move(parent).child(std::move(item));
      }
      ASSERT_EQ(parent.children().size(), c.children) << c.name;
      for (std::size_t i = 0; i < c.children; ++i) {
        EXPECT_EQ(parent.children()[i].key(), "k" + std::to_string(i)) << c.name;
      }
    }).join();
  }
}

}  // namespace
}  // namespace kelp::el
