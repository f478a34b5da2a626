// Reader and writer rules of the records held in the history file and the
// account answers.
#include <gtest/gtest.h>

#include "audio/input_device.h"
#include "history/records/account_usage.h"
#include "history/history_entry.h"
#include "history/records/output_settings.h"
#include "history/settings.h"
#include "json/read_error.h"
#include "json/reader.h"
#include "json/value.h"
#include "json/writer.h"
#include "shortcut/shortcut.h"
#include "sounds/settings.h"
#include "transcription/records/model.h"
#include "transcription/service_responses.h"

namespace talvo {
namespace {

// R needs a static from_json taking a json::Reader. OutputSettings also has an overload for
// json::Value; passing the reader selects the text form.
template <class R>
std::expected<R, base::Error> read(std::string_view text) {
  return json::read_document(text, [](json::Reader& r) { return R::from_json(r); });
}

// Uses the to_json overload that writes into a string, which for OutputSettings gives declared key
// order. The string starts empty, so the result can be compared byte for byte.
template <class R>
std::string write(const R& record) {
  std::string out;
  record.to_json(out);
  return out;
}

// For literals expected to parse: value() throws on an error, so a mistyped literal fails the test
// instead of passing as a refused record.
json::Value value(std::string_view text) {
  return json::read_document(text, [](json::Reader& r) { return json::Value::from_json(r); }).value();
}

TEST(HistoryEntry, OptionalPartsAreOmittedAndReadBack) {
  // The negative timestamp is deliberate input: timestamp_ms is signed, while duration_ms refuses
  // -1 in the reader test below.
  history::HistoryEntry e{"id-1", -1, 1500, "", "scope", std::nullopt, std::nullopt, {}, false};
  EXPECT_EQ(write(e), R"({"id":"id-1","timestamp_ms":-1,"duration_ms":1500,"text":"","scope":"scope"})");
  // Zero words and an empty heard text are still written, because these two are left out only when
  // they hold no value. Rules and reported have no such state and are left out when empty or
  // false.
  e.transcribed_words = 0;
  e.heard = "";
  e.rules = {"self-corrections", "formatting"};
  e.reported = true;
  const std::string full = write(e);
  EXPECT_EQ(full, R"({"id":"id-1","timestamp_ms":-1,"duration_ms":1500,"text":"","scope":"scope",)"
                  R"("transcribed_words":0,"heard":"","rules":["self-corrections","formatting"],"reported":true})");
  EXPECT_EQ(read<history::HistoryEntry>(full).value(), e);
}

TEST(HistoryEntry, ReaderRules) {
  // Held without braces, so that each case can append further members before closing the object.
  const std::string base = R"("id":"a","timestamp_ms":1,"duration_ms":2,"text":"t","scope":"s")";
  struct Case {
    std::string text;
    bool reads;
    std::string written;  // when it reads: the entry written again
  };
  // A null is accepted for heard, which then counts as absent, but not for rules or reported.
  // Unknown members are skipped however deeply nested. The duration must be written as an unsigned
  // integer, so 1.0 is refused although its value is whole. Repeating id fails even with the same
  // value. An array is read by position and needs at least the five required values, so the one
  // with four fails.
  const Case cases[] = {
      {"{" + base + R"(,"heard":null,"rules":[],"reported":false})", true, "{" + base + "}"},
      {"{" + base + R"(,"extra":{"x":[1,[2,{"y":3}]]}})", true, "{" + base + "}"},
      {"{" + base + R"(,"rules":null})", false, ""},
      {"{" + base + R"(,"reported":null})", false, ""},
      {R"({"id":"a","timestamp_ms":1,"duration_ms":-1,"text":"t","scope":"s"})", false, ""},
      {R"({"id":"a","timestamp_ms":1,"duration_ms":1.0,"text":"t","scope":"s"})", false, ""},
      {R"({"id":"a","timestamp_ms":"1","duration_ms":1,"text":"t","scope":"s"})", false, ""},
      {R"({"id":"a","id":"a","timestamp_ms":1,"duration_ms":2,"text":"t","scope":"s"})", false, ""},
      {R"({"id":"a","timestamp_ms":1,"duration_ms":2,"text":"t"})", false, ""},
      {R"(["a",1,2,"t","s"])", true, "{" + base + "}"},
      {R"(["a",1,2,"t"])", false, ""},
  };
  for (const Case& c : cases) {
    auto e = read<history::HistoryEntry>(c.text);
    // Stops at the first case with the wrong outcome and prints the reader's message if there is
    // one.
    ASSERT_EQ(e.has_value(), c.reads) << c.text << (e ? "" : ": " + e.error().message());
    if (e) {
      EXPECT_EQ(write(*e), c.written) << c.text;
    }
  }
}

TEST(OutputSettings, ObjectValueHasAllKeysInKeyOrder) {
  std::string text;
  // The first to_json builds a json::Value; the second call is the one on that value and writes it
  // as text. Keys come out sorted, unlike the text form, which starts with spoken_formatting.
  history::OutputSettings{}.to_json().to_json(text);
  EXPECT_EQ(text, R"({"formatting":true,"numbers":"auto","self_corrections":true,"smart_spacing":true,)"
                  R"("spoken_formatting":true,"spoken_symbols":true})");
  EXPECT_EQ(history::OutputSettings::from_json(value("{}")).value(), history::OutputSettings{});
}

TEST(OutputSettings, ReadingAnObjectValue) {
  struct Case {
    std::string text;
    std::optional<history::NumbersMode> numbers;  // none: fails
  };
  // Number modes come as a name or as an object with that single name and a null value, and names
  // are matched with case. A wrong type in a switch fails the whole object. The unknown key
  // "future" is skipped, and numbers then stays at its default, auto_.
  const Case cases[] = {
      {R"({"numbers":"words"})", history::NumbersMode::words},
      {R"({"numbers":{"digits":null}})", history::NumbersMode::digits},
      {R"({"numbers":"Words"})", std::nullopt},
      {R"({"numbers":{"digits":1}})", std::nullopt},
      {R"({"numbers":{"digits":null,"words":null}})", std::nullopt},
      {R"({"numbers":3})", std::nullopt},
      {R"({"formatting":1})", std::nullopt},
      {R"({"formatting":"true"})", std::nullopt},
      {R"({"formatting":null})", std::nullopt},
      {R"({"future":[1,2],"smart_spacing":false})", history::NumbersMode::auto_},
      {R"([])", std::nullopt},
  };
  for (const Case& c : cases) {
    auto s = history::OutputSettings::from_json(value(c.text));
    // Must be an assertion: past this point a read that succeeded implies that c.numbers holds a
    // value, which the comparison dereferences.
    ASSERT_EQ(s.has_value(), c.numbers.has_value()) << c.text;
    if (s) {
      EXPECT_EQ(s->numbers, *c.numbers) << c.text;
    }
  }
}

TEST(OutputSettings, TextFormRefusesRepeatedKeysAndWrongTypes) {
  EXPECT_EQ(write(history::OutputSettings{}),
            R"({"spoken_formatting":true,"spoken_symbols":true,"self_corrections":true,"formatting":true,)"
            R"("numbers":"auto","smart_spacing":true})");
  // A repeated key is an error in the text form even when both values agree.
  EXPECT_FALSE(read<history::OutputSettings>(R"({"formatting":true,"formatting":true})"));
  EXPECT_FALSE(read<history::OutputSettings>(R"({"formatting":1})"));
  // The text reader takes the single-member object form of a number mode too, so both readers
  // accept the same spellings.
  EXPECT_EQ(read<history::OutputSettings>(R"({"numbers":{"digits":null}})")->numbers, history::NumbersMode::digits);
}

TEST(SettingsRecords, ShortcutSoundsProgressDeviceAndModel) {
  // The key may be missing when read but is written back as null. The modifiers are not optional:
  // the text without alt fails.
  auto no_key = read<shortcut::Shortcut>(R"({"control":true,"alt":false,"shift":false,"platform":true})");
  ASSERT_TRUE(no_key);
  EXPECT_FALSE(no_key->key);
  EXPECT_EQ(write(*no_key), R"({"control":true,"alt":false,"shift":false,"platform":true,"key":null})");
  EXPECT_FALSE(read<shortcut::Shortcut>(R"({"control":true,"shift":false,"platform":true,"key":"a"})"));

  // An empty object gives the default sounds, and these are not all on: done is false.
  EXPECT_EQ(read<sounds::Settings>("{}").value(), sounds::Settings{});
  EXPECT_EQ(write(sounds::Settings{}), R"({"start_end":true,"done":false,"error":true})");

  EXPECT_FALSE(read<history::Progress>(R"({"status":"pending","step":"account","microphone_checked":false,"shortcut_checked":false})"));
  // Reads in spite of the member "extra", so unknown keys do not fail a Progress.
  EXPECT_TRUE(read<history::Progress>(R"({"status":"pending","step":"try_it","microphone_checked":false,)"
                                      R"("shortcut_checked":false,"dictation_tried":true,"extra":0})"));

  EXPECT_TRUE(read<audio::InputDevice>(R"({"id":"hw:1","name":"USB","bus":"usb"})"));
  // Model refuses an unknown key, whereas InputDevice just above skips "bus". Both provider and
  // model have to be there.
  EXPECT_FALSE(read<transcription::Model>(R"({"provider":"openai","model":"m","x":1})"));
  EXPECT_FALSE(read<transcription::Model>(R"({"model":"m"})"));
  EXPECT_EQ(read<transcription::Model>(R"({"provider":"openai","model":"m"})")->model, "m");
}

TEST(SettingsRecords, ModelNameCharacters) {
  // An empty name passes this check, which looks at characters only.
  EXPECT_TRUE(transcription::check_model_chars(""));
  EXPECT_TRUE(transcription::check_model_chars("gpt-4o.mini_2024"));
  // "\xc3\xa9" is a single accented letter in UTF-8, so letters outside ASCII are refused, as are
  // spaces, slashes and line breaks.
  for (const char* bad : {"a b", "a/b", "\xc3\xa9", "a\n"}) EXPECT_FALSE(transcription::check_model_chars(bad)) << bad;
}

TEST(InputDevice, PrettyListIsByteExact) {
  // The empty list stays on one line, without the line break that the filled lists have after the
  // bracket.
  EXPECT_EQ(audio::InputDevice::list_to_pretty_json({}), "[]");
  EXPECT_EQ(audio::InputDevice::list_to_pretty_json({{"default", "Default"}}),
            "[\n  {\n    \"id\": \"default\",\n    \"name\": \"Default\"\n  }\n]");
  // Two spaces of indent per level, quotes inside names escaped, and no line break after the
  // closing bracket.
  EXPECT_EQ(audio::InputDevice::list_to_pretty_json({{"hw:0", "A \"quoted\" mic"}, {"hw:1", "B"}}),
            "[\n  {\n    \"id\": \"hw:0\",\n    \"name\": \"A \\\"quoted\\\" mic\"\n  },\n"
            "  {\n    \"id\": \"hw:1\",\n    \"name\": \"B\"\n  }\n]");
}

TEST(AccountUsage, QuotaNullsAreWrittenAndExtraKeysSkipped) {
  // Month 13 and day 45 show that the reader does not check dates. The unknown keys sit at three
  // levels: in a day, in the quota and at the top.
  auto usage = read<history::AccountUsage>(
      R"({"days":[{"date":"2026-13-45","words":3,"dictations":1,"duration_ms":10,"x":1}],"new":true,)"
      R"("quota":{"plan":"unlimited","words_used":7,"extra":{}}})");
  ASSERT_TRUE(usage) << usage.error().message();
  // The unknown keys are gone, the quota parts that were missing appear as null, and the two
  // missing flags as false.
  EXPECT_EQ(write(*usage),
            R"({"days":[{"date":"2026-13-45","words":3,"dictations":1,"duration_ms":10}],)"
            R"("quota":{"plan":"unlimited","time_zone":null,"daily_word_limit":null,"words_used":7,)"
            R"("remaining_words":null,"period_start":null,"resets_at":null},"purchases":false,"gift":false})");
  EXPECT_EQ(write(read<history::AccountUsage>(R"({"days":[]})").value()),
            R"({"days":[],"quota":null,"purchases":false,"gift":false})");
}

TEST(AccountUsage, FailuresNameTheRecord) {
  // Differs from a valid plan only in its capital letter.
  auto plan = read<history::AccountUsage>(R"({"days":[],"quota":{"plan":"Unlimited","words_used":1}})");
  ASSERT_FALSE(plan);
  EXPECT_NE(plan.error().message().find("unknown variant `Unlimited`"), std::string::npos);
  // Counters are unsigned integers, so a negative and a fractional number each fail.
  for (const char* bad : {R"({"days":[{"date":"d","words":-3,"dictations":1,"duration_ms":1}]})",
                          R"({"days":[{"date":"d","words":2.5,"dictations":1,"duration_ms":1}]})"}) {
    EXPECT_FALSE(read<history::AccountUsage>(bad)) << bad;
  }
  auto wrong = read<history::AccountUsage>(R"([1])");
  ASSERT_FALSE(wrong);
  auto not_a_record = read<history::AccountUsage>(R"("text")");
  ASSERT_FALSE(not_a_record);
  // The whole message is compared: what was found, which record was expected and where, with line
  // and column counted from 1.
  EXPECT_EQ(not_a_record.error().message(),
            "invalid type: string \"text\", expected struct AccountUsage at line 1 column 1");
  std::string body;
  json::write_record_list(body, std::span<const history::WordCount>{});
  EXPECT_EQ(body, "[]");
  std::vector<history::WordCount> counts{{"r1", 4}, {"r2", 0}};
  // Cleared so that the comparison below sees the second list alone.
  body.clear();
  json::write_record_list(body, std::span<const history::WordCount>(counts));
  EXPECT_EQ(body, R"([{"request_id":"r1","words":4},{"request_id":"r2","words":0}])");
}

TEST(ServiceResponses, TranscriptAndSessionStatus) {
  // An empty text is a valid transcript, but the key itself is required: the case with only heard
  // fails.
  auto t = transcription::Transcript::from_json(R"({"text":"","extra":[1]})");
  ASSERT_TRUE(t);
  EXPECT_EQ(t->text, "");
  EXPECT_FALSE(t->heard);
  EXPECT_FALSE(transcription::Transcript::from_json(R"({"heard":"x"})"));
  // Anything after the closing brace makes the document invalid, even though the record before it
  // is complete.
  EXPECT_FALSE(transcription::Transcript::from_json(R"({"text":"a"}{)"));
  // Both parts may be missing, and ready is then false. If the key is present it must hold a real
  // boolean, so null and "true" are refused.
  auto s = transcription::SessionStatus::from_json("{}");
  ASSERT_TRUE(s);
  EXPECT_FALSE(s->account_id);
  EXPECT_FALSE(s->ready);
  EXPECT_FALSE(transcription::SessionStatus::from_json(R"({"ready":null})"));
  EXPECT_FALSE(transcription::SessionStatus::from_json(R"({"ready":"true"})"));
  EXPECT_EQ(transcription::SessionStatus::from_json(R"({"account_id":"user_1","ready":true})")->account_id, "user_1");
}

}  // namespace
}  // namespace talvo
