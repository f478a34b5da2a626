/*
 * Calls the three settings-sync functions directly with fixed instants, so no clock, thread or
 * request takes part. The first two tests lead a key list and a sync state through a few calls.
 * The merge test runs a table of finished exchanges and checks the returned settings, the keys
 * left over, the running flag and the next due time.
 */
#include "settings_sync/settings_sync.h"

#include <gtest/gtest.h>

namespace talvo::settings_sync {
namespace {

using history::NumbersMode;
using history::OutputSettings;
using Keys = std::vector<std::string>;

// An arbitrary instant; the tests use only it and offsets from it.
const Instant t0{std::chrono::hours(1)};

json::Value object(json::Value::Object members) { return json::Value(std::move(members)); }

TEST(ChangedOutputKeys, MarksEachChangedKeyOnce) {
  Keys unsynced;
  OutputSettings off;
  // Relies on formatting being on by default; otherwise the two settings would not differ.
  off.formatting = false;
  changed_output_keys(unsynced, OutputSettings{}, off);
  EXPECT_EQ(unsynced, Keys{"formatting"});
  changed_output_keys(unsynced, off, OutputSettings{});
  EXPECT_EQ(unsynced, Keys{"formatting"}) << "switched back before the push: no duplicate";
  OutputSettings two;
  two.numbers = NumbersMode::digits;
  two.spoken_symbols = false;
  // This call adds only numbers and spoken_symbols, in the order of the object's keys; formatting
  // is left from the earlier calls.
  changed_output_keys(unsynced, OutputSettings{}, two);
  EXPECT_EQ(unsynced, (Keys{"formatting", "numbers", "spoken_symbols"}));
}

TEST(SettingsPushBody, FetchPushOrNothing) {
  OutputSettings current;
  current.numbers = NumbersMode::words;
  SettingsSync sync{t0, false};

  // Each part works on its own copy of sync, because a successful call sets running and would
  // block the next part.
  SettingsSync early = sync;
  // A refused call must leave running false, or the exchange could never start later.
  EXPECT_FALSE(settings_push_body(early, t0 - std::chrono::seconds(1), current, {}));
  EXPECT_FALSE(early.running);

  SettingsSync fetch = sync;
  // The time equals due here, which checks that the limit itself is allowed.
  auto exchange = settings_push_body(fetch, t0, current, {});
  ASSERT_TRUE(exchange);
  EXPECT_FALSE(exchange->push);
  EXPECT_TRUE(fetch.running);
  EXPECT_FALSE(settings_push_body(fetch, t0, current, {})) << "one exchange at a time";

  SettingsSync push = sync;
  // The other settings in current must not show up in the pushed object.
  exchange = settings_push_body(push, t0, current, Keys{"numbers"});
  ASSERT_TRUE(exchange && exchange->push);
  EXPECT_EQ(*exchange->push, object({{"numbers", "words"}}));
}

TEST(MergeSyncedSettings, Outcomes) {
  OutputSettings digits;
  digits.numbers = NumbersMode::digits;
  OutputSettings words;
  words.numbers = NumbersMode::words;
  // The defaults with the two values that the adopting fetch below supplies.
  OutputSettings adopted;
  adopted.formatting = false;
  adopted.numbers = NumbersMode::words;

  struct Case {
    std::string name;
    std::optional<json::Value> pushed;
    std::expected<json::Value, std::string> outcome;
    OutputSettings current;
    Keys unsynced;
    OutputSettings want;
    Keys want_unsynced;
    // True expects due at t0, false at t0 plus 30 seconds. It is true where a successful exchange
    // leaves keys unsynced; the failed push also leaves one but has to wait.
    bool due_now;
  };
  // In the fetch cases the service's extra key "other" is ignored, and the number 7 does not read
  // as a numbers mode, so digits stays and the key is not marked. An array instead of an object
  // marks all six keys. Expected key lists are in the order of the object's keys, since vectors
  // compare by position.
  const Case cases[] = {
      {"failed push keeps the keys", object({{"numbers", "digits"}}), std::unexpected("HTTP 500"), digits,
       {"numbers"}, digits, {"numbers"}, false},
      {"accepted push clears the key", object({{"numbers", "digits"}}), object({}), digits, {"numbers"}, digits,
       {}, false},
      {"changed again during the push", object({{"numbers", "digits"}}), object({}), words, {"numbers"}, words,
       {"numbers"}, true},
      {"fetch adopts and marks what the service lacks", std::nullopt,
       object({{"formatting", false}, {"numbers", "words"}, {"other", std::uint64_t{1}}}), OutputSettings{}, {}, adopted,
       {"self_corrections", "smart_spacing", "spoken_formatting", "spoken_symbols"}, true},
      {"fetch keeps a value of the wrong type", std::nullopt,
       object({{"formatting", true}, {"numbers", std::uint64_t{7}}, {"self_corrections", true}, {"smart_spacing", true},
               {"spoken_formatting", true}, {"spoken_symbols", true}}),
       digits, {}, digits, {}, false},
      {"fetch while a key changed locally", std::nullopt, object({{"formatting", false}}), words,
       {"smart_spacing"}, words, {"smart_spacing"}, true},
      {"fetch answered with no object", std::nullopt, json::Value(json::Value::Array{}), words, {}, words,
       {"formatting", "numbers", "self_corrections", "smart_spacing", "spoken_formatting", "spoken_symbols"},
       true},
  };
  for (const Case& c : cases) {
    // Starts as running, the state settings_push_body leaves behind.
    SettingsSync sync{t0, true};
    Keys unsynced = c.unsynced;
    // Passes t0 as the current time, so an immediate retry and a paused one give different due
    // values.
    const OutputSettings got = merge_synced_settings(sync, t0, c.pushed, c.outcome, c.current, unsynced);
    EXPECT_EQ(got, c.want) << c.name;
    EXPECT_EQ(unsynced, c.want_unsynced) << c.name;
    EXPECT_FALSE(sync.running) << c.name;
    EXPECT_EQ(sync.due, c.due_now ? t0 : t0 + exchange_pause) << c.name;
  }
}

}  // namespace
}  // namespace talvo::settings_sync
