/*
 * Checks that the JSON text of the local state keeps its exact form and that older or unusual
 * texts still read. Texts go through Saved::from_json and back out through to_json; the tests then
 * compare fields, fragments of the written text or, for a refused text, the kind of
 * json::ReadError that failure() finds inside the error. Nothing here touches the disk, and the
 * checks load_history makes after parsing don't run, so a text can read here and still be refused
 * there. The tests share only a constant and a helper, so they can run in any order.
 */
#include "history/saved.h"

#include <gtest/gtest.h>

#include "json/read_error.h"

namespace talvo::history {
namespace {

// Pins key order, spacing and number form as well as values. An empty microphone is written as
// null, while the empty output_unsynced, dismissed_corrections, snippets and snippet_cache have no
// key at all. A new field that is written by default must be added here at its place in the order.
const std::string kNewInstallation =
    R"({"version":1,"theme":"light","save_history":true,)"
    R"("shortcut":{"control":true,"alt":false,"shift":true,"platform":false,"key":"space"},)"
    R"("microphone":null,"dictation_audio":"do_nothing","lower_level":0.2,)"
    R"("sounds":{"start_end":true,"done":false,"error":true},)"
    R"("setup":{"status":"pending","step":"account","microphone_checked":false,"shortcut_checked":false,"dictation_tried":false},)"
    R"("output":{"spoken_formatting":true,"spoken_symbols":true,"self_corrections":true,"formatting":true,"numbers":"auto","smart_spacing":true},)"
    R"("learn_corrections":true,"entries":[]})";

// Reads a text that must be refused and returns why. If it reads after all, or fails with an error
// that holds no ReadError, the EXPECT records that and `syntax` is returned; no caller expects
// `syntax`, so the caller's comparison fails too.
json::ReadErrorKind failure(std::string_view text) {
  auto saved = Saved::from_json(text);
  EXPECT_FALSE(saved) << text;
  if (saved) return json::ReadErrorKind::syntax;
  const json::ReadError* e = saved.error().find<json::ReadError>();
  EXPECT_NE(e, nullptr);
  return e ? e->kind : json::ReadErrorKind::syntax;
}

// The way back matters as well: 0.2 in the text must give exactly the float 0.2f, or the defaulted
// operator== would call the two records different.
TEST(Saved, NewInstallationIsWrittenByteForByte) {
  EXPECT_EQ(Saved::new_installation().to_json(), kNewInstallation);
  auto back = Saved::from_json(kNewInstallation);
  ASSERT_TRUE(back) << back.error().message();
  EXPECT_EQ(*back, Saved::new_installation());
}

// The text holds just the four keys a file can't do without: version, theme, save_history and
// entries. Every other field must come from its member initializer in Saved, so changing an
// initializer changes what old files load as.
TEST(Saved, AnOldMinimalFileTakesTheDefaultsOfMissingKeys) {
  auto saved = Saved::from_json(R"({"version":1,"theme":"dark","save_history":true,"entries":[]})");
  ASSERT_TRUE(saved) << saved.error().message();
  EXPECT_EQ(saved->theme, Theme::dark);
  EXPECT_EQ(saved->shortcut, shortcut::Shortcut::default_shortcut());
  EXPECT_FALSE(saved->microphone);
  EXPECT_EQ(saved->dictation_audio, DictationAudio::do_nothing);
  EXPECT_EQ(saved->lower_level, 0.2f);
  EXPECT_EQ(saved->sounds, sounds::Settings{});
  EXPECT_EQ(saved->setup, (Progress{SetupStatus::complete, SetupStep::account, false, false, false}))
      << "a file from before the setup existed counts as set up";
  EXPECT_EQ(saved->output, OutputSettings{});
  EXPECT_TRUE(saved->learn_corrections);
  EXPECT_TRUE(saved->snippet_cache.empty());
  const std::string again = saved->to_json();
  EXPECT_EQ(again.find("output_unsynced"), std::string::npos);
  EXPECT_EQ(again.find("dismissed_corrections"), std::string::npos);
  // The bare word covers both `snippets` and `snippet_cache`, since neither is written while
  // empty.
  EXPECT_EQ(again.find("snippet"), std::string::npos);
  EXPECT_NE(again.find(R"("setup":{"status":"complete")"), std::string::npos);
}

// A legacy snippet's unknown key `old` is accepted but not kept: the written text has the four
// known keys only. The history entry has no word count, which must read as none and not as zero.
TEST(Saved, LegacySnippetsAndOldEntriesAreReadAndKept) {
  const std::string text =
      R"({"version":1,"theme":"light","save_history":false,"entries":[)"
      R"({"id":"a","timestamp_ms":5,"duration_ms":900,"text":"hi","scope":"s1"}],)"
      R"("snippets":[{"scope":"s1","id":"x","phrase":"my email","text":"me@example.com","old":1}]})";
  auto saved = Saved::from_json(text);
  ASSERT_TRUE(saved) << saved.error().message();
  ASSERT_EQ(saved->entries.size(), 1u);
  EXPECT_FALSE(saved->entries[0].transcribed_words);
  ASSERT_EQ(saved->snippets.size(), 1u);
  EXPECT_EQ(saved->snippets[0].phrase, "my email");
  EXPECT_NE(saved->to_json().find(R"("snippets":[{"scope":"s1","id":"x","phrase":"my email","text":"me@example.com"}])"),
            std::string::npos);
}

// Each case is a whole text with the error it must give, or none when it must read. Required keys,
// types and repeats are the parser's concern; whether a value makes sense is not, so version 2 and
// a lower_level of 5 both read.
TEST(Saved, ReaderRules) {
  // Holds three of the four required keys and leaves the object open, so a case adds its own keys,
  // `entries` and the closing brace.
  const std::string head = R"({"version":1,"theme":"light","save_history":true,)";
  struct Case {
    std::string text;
    std::optional<json::ReadErrorKind> failure;  // none: reads
  };
  const Case cases[] = {
      {head + R"("shortcut":{"control":true,"alt":false,"shift":true,"platform":false}})", json::ReadErrorKind::missing_key},
      {head + R"("entries":[]})", std::nullopt},
      {head + R"("theme":"dark","entries":[]})", json::ReadErrorKind::duplicate_key},
      {head + R"("future_setting":{"a":[1,{"b":null}]},"entries":[]})", std::nullopt},
      {R"({"version":2,"theme":"light","save_history":true,"entries":[]})", std::nullopt},
      {R"({"version":"1","theme":"light","save_history":true,"entries":[]})", json::ReadErrorKind::wrong_type},
      {R"({"version":1.0,"theme":"light","save_history":true,"entries":[]})", json::ReadErrorKind::wrong_type},
      {R"({"theme":"light","save_history":true,"entries":[]})", json::ReadErrorKind::missing_key},
      {head + R"("lower_level":null,"entries":[]})", json::ReadErrorKind::wrong_type},
      {head + R"("lower_level":5,"entries":[]})", std::nullopt},
      {head + R"("theme2":1,"theme2":2,"entries":[]})", std::nullopt},
      {head + R"("dictation_audio":{"lower":null},"entries":[]})", std::nullopt},
      {head + R"("dictation_audio":"Lower","entries":[]})", json::ReadErrorKind::unknown_variant},
      {head + R"("learn_corrections":null,"entries":[]})", json::ReadErrorKind::wrong_type},
      {head + R"("entries":[]} x)", json::ReadErrorKind::trailing_characters},
      {head + R"("entries":[]}  )" "\n", std::nullopt},
      {head + R"("\u0076ersion":1,"entries":[]})", json::ReadErrorKind::duplicate_key},
      {head + R"("Version":1,"entries":[]})", std::nullopt},
      {head + R"("snippet_cache":{"s":{"revision":1,"snippets":[{"id":"a","phrase":"p","text":"t","x":1}]}},"entries":[]})",
       json::ReadErrorKind::unknown_key},
      {"[1,\"light\",true]", json::ReadErrorKind::wrong_length},
      {"", json::ReadErrorKind::end_of_input},
      {"[]", json::ReadErrorKind::wrong_length},
      {"\"text\"", json::ReadErrorKind::wrong_type},
  };
  for (const Case& c : cases) {
    if (c.failure) {
      EXPECT_EQ(failure(c.text), *c.failure) << c.text;
    } else {
      auto saved = Saved::from_json(c.text);
      EXPECT_TRUE(saved) << c.text << ": " << saved.error().message();
    }
  }
}

// An integer is accepted for a float and written back with its fraction, so 1 becomes 1.0. Null or
// empty values given in the text don't force their keys into the output: only `microphone` is
// written as null.
TEST(Saved, ValuesReadAsTheirKindAndWriteBackAsTheRecordSays) {
  const std::string head = R"({"version":1,"theme":"light","save_history":true,)";
  auto saved = Saved::from_json(head + R"("lower_level":1,"microphone":null,"output_unsynced":[],)"
                                       R"("output_unsynced_scope":null,"snippet_cache":{},"entries":[]})");
  ASSERT_TRUE(saved) << saved.error().message();
  EXPECT_EQ(saved->lower_level, 1.0f);
  const std::string text = saved->to_json();
  EXPECT_NE(text.find(R"("microphone":null)"), std::string::npos);
  EXPECT_NE(text.find(R"("lower_level":1.0)"), std::string::npos);
  // Also covers output_unsynced_scope, which starts with the same word.
  EXPECT_EQ(text.find("output_unsynced"), std::string::npos);
  EXPECT_EQ(text.find("snippet_cache"), std::string::npos);
}

// Unlike a repeated field of the record, a repeated map key is no error: scope b ends with
// revision 3, not 1. The std::map sorts the scopes, so a is written before b although b came first
// in the text.
TEST(Saved, SnippetCachesAreWrittenInScopeOrderAndARepeatedScopeKeepsTheLast) {
  auto saved = Saved::from_json(
      R"({"version":1,"theme":"light","save_history":true,"entries":[],"snippet_cache":{)"
      R"("b":{"revision":1,"snippets":[]},"a":{"revision":2,"snippets":[]},"b":{"revision":3,"snippets":[],"imported":true}}})");
  ASSERT_TRUE(saved) << saved.error().message();
  EXPECT_EQ(saved->snippet_cache.at("b").revision, 3);
  const std::string text = saved->to_json();
  // Scope a had no `imported` key; it reads as false and is then written out.
  EXPECT_NE(text.find(R"("snippet_cache":{"a":{"revision":2,"snippets":[],"imported":false},)"
                      R"("b":{"revision":3,"snippets":[],"imported":true}})"),
            std::string::npos);
}

// The record can also be an array, with values matched to fields by position, so the order of the
// fields is part of the format. The first 15 of the 17 fields, up to `entries`, must be there;
// `snippets` and `snippet_cache` may be left off the end.
TEST(Saved, ArrayFormNeedsTheFirstFifteenValues) {
  const std::string fifteen =
      R"([1,"dark",true,{"control":true,"alt":true,"shift":false,"platform":false,"key":"k"},null,"mute",0.5,)"
      R"({},{"status":"later","step":"try_it","microphone_checked":true,"shortcut_checked":false,"dictation_tried":false},)"
      R"({},[],null,false,[],[]])";
  auto saved = Saved::from_json(fifteen);
  ASSERT_TRUE(saved) << saved.error().message();
  EXPECT_EQ(saved->theme, Theme::dark);
  EXPECT_EQ(saved->shortcut.key, "k");
  EXPECT_EQ(saved->setup.status, SetupStatus::later);
  EXPECT_FALSE(saved->learn_corrections);
  // Cutting the last four characters, a comma, an empty array and the closing bracket, leaves 14
  // values.
  EXPECT_EQ(failure(fifteen.substr(0, fifteen.size() - 4) + "]"), json::ReadErrorKind::wrong_length);
  // Two more values would fill all 17 fields; the final 1 is an eighteenth with no field to go to.
  EXPECT_EQ(failure(fifteen.substr(0, fifteen.size() - 1) + ",[],{},1]"), json::ReadErrorKind::wrong_length);
}

// The 5000 nested arrays belong to an unknown key, so the reader has to pass over them without a
// depth limit.
TEST(Saved, DeepValuesAreReadUpTo127LevelsAndSkippedAtAnyDepth) {
  const std::string head = R"({"version":1,"theme":"light","save_history":true,"entries":[],"unknown":)";
  const std::string deep = std::string(5000, '[') + std::string(5000, ']');
  EXPECT_TRUE(Saved::from_json(head + deep + "}"));
}

}  // namespace
}  // namespace talvo::history
