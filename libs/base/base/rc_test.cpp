// Shared records: copy on write with strong holders and weak observers.
#include "base/rc.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace base {
namespace {

struct Record {
  std::string text = "default";
};

TEST(SharedRecord, CopyOnWrite) {
  struct Case {
    const char* name;
    int other_strong;  // further strong holders
    int observers;     // weak observers
    bool same_record;  // written in place
    bool observer_sees_it;
  };
  const Case cases[] = {
      {"sole holder", 0, 0, true, false},
      {"sole holder with observers", 0, 2, false, false},
      {"shared", 1, 1, false, true},
  };
  for (const Case& c : cases) {
    Rc<Record> mine = Rc<Record>::make(Record{"kept"});
    std::vector<Rc<Record>> strong(static_cast<std::size_t>(c.other_strong), mine);
    std::vector<Weak<Record>> weak(static_cast<std::size_t>(c.observers), Weak<Record>(mine));
    const Record* before = mine.get();
    mine.make_mut().text = "changed";
    EXPECT_EQ(mine.get() == before, c.same_record) << c.name;
    EXPECT_EQ(mine.use_count(), 1u) << c.name;
    EXPECT_EQ(mine.weak_count(), 0u) << c.name;
    for (const Weak<Record>& w : weak) {
      const Rc<Record> seen = w.lock();
      EXPECT_EQ(bool(seen), c.observer_sees_it) << c.name;
      if (seen) {
        EXPECT_EQ(seen->text, "kept") << c.name;
      }
    }
    for (const Rc<Record>& s : strong) EXPECT_EQ(s->text, "kept") << c.name;
  }
}

TEST(SharedRecord, AbsentRecordIsCreatedWithItsDefaults) {
  Rc<Record> none;
  EXPECT_FALSE(none);
  EXPECT_EQ(none.make_mut().text, "default");
  EXPECT_EQ(none.use_count(), 1u);
}

TEST(SharedRecord, ObserversOutliveTheValueOnly) {
  auto token = std::make_shared<int>(0);
  struct Holder {
    std::shared_ptr<int> token;
  };
  Weak<Holder> observer;
  {
    const Rc<Holder> rc = Rc<Holder>::make(Holder{token});
    observer = Weak<Holder>(rc);
    EXPECT_TRUE(observer.lock());
  }
  EXPECT_EQ(token.use_count(), 1);  // the value went with the last strong holder
  EXPECT_FALSE(observer.lock());
}

// Dropping a reference where the type is complete releases as the destructor does: the
// value goes with the last holder, an observer then sees it gone, and another holder
// keeps it.
TEST(SharedRecord, ADropWhereTheTypeIsCompleteReleasesAsTheDestructorDoes) {
  struct Holder {
    std::shared_ptr<int> token;
  };
  struct Case {
    const char* name;
    bool other_holder;
    bool observer;
    long token_uses_after;  // 1: the value was destroyed
  };
  const Case cases[] = {
      {"sole holder", false, false, 1},
      {"sole holder with an observer", false, true, 1},
      {"shared", true, true, 2},
  };
  for (const Case& c : cases) {
    auto token = std::make_shared<int>(0);
    Rc<Holder> rc = Rc<Holder>::make(Holder{token});
    std::optional<Rc<Holder>> other;
    if (c.other_holder) other = rc;
    std::optional<Weak<Holder>> observer;
    if (c.observer) observer = Weak<Holder>(rc);
    rc.reset_here();
    EXPECT_FALSE(rc) << c.name;
    EXPECT_EQ(token.use_count(), c.token_uses_after) << c.name;
    if (observer) {
      EXPECT_EQ(static_cast<bool>(observer->lock()), c.other_holder) << c.name;
    }
    if (other) {
      EXPECT_EQ((*other)->token, token) << c.name;
    }
  }
  Rc<Holder> empty;
  empty.reset_here();
  EXPECT_FALSE(empty);
}

// The value leaves the record only from its last holder: observers then see it gone, and
// a shared record stays with its other holders as it was.
TEST(SharedRecord, OnlyTheLastHolderTakesTheValueOut) {
  struct Case {
    const char* name;
    int other_strong;
    int observers;
  };
  const Case cases[] = {{"sole holder", 0, 0}, {"sole holder with observers", 0, 2}, {"shared", 1, 1}};
  for (const Case& c : cases) {
    Rc<Record> mine = Rc<Record>::make(Record{"kept"});
    std::vector<Rc<Record>> strong(static_cast<std::size_t>(c.other_strong), mine);
    std::vector<Weak<Record>> weak(static_cast<std::size_t>(c.observers), Weak<Record>(mine));
    const std::optional<Record> taken = Rc<Record>::into_value(std::move(mine));
    EXPECT_FALSE(mine) << c.name;
    EXPECT_EQ(taken.has_value(), c.other_strong == 0) << c.name;
    EXPECT_EQ(taken.value_or(Record{"none"}).text, c.other_strong == 0 ? "kept" : "none") << c.name;
    for (const Rc<Record>& other : strong) {
      EXPECT_EQ(other->text, "kept") << c.name;
      EXPECT_EQ(other.use_count(), static_cast<std::uint32_t>(c.other_strong)) << c.name;
    }
    for (const Weak<Record>& w : weak) EXPECT_EQ(bool(w.lock()), c.other_strong > 0) << c.name;
  }
  EXPECT_FALSE(Rc<Record>::into_value(Rc<Record>()));
}

// A record whose value holds the last observer of its own node: destroying the
// value drops that observer while the node must still outlive the release.
TEST(SharedRecord, RecordThatObservesItselfIsFreedOnce) {
  auto token = std::make_shared<int>(0);
  struct SelfObserver {
    Weak<SelfObserver> self;
    std::shared_ptr<int> token;
  };
  {
    Rc<SelfObserver> rc = Rc<SelfObserver>::make(SelfObserver{.self = {}, .token = token});
    SelfObserver& value = rc.make_mut();  // written in place: the only holder
    value.self = Weak<SelfObserver>(rc);
    EXPECT_EQ(rc.weak_count(), 1u);
    EXPECT_TRUE(rc->self.lock().same_record(rc));
  }
  EXPECT_EQ(token.use_count(), 1);
}

}  // namespace
}  // namespace base
