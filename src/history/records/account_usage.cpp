/*
 * Converts the account's usage records to and from JSON. Each reader hands json::read_record a
 * field table and a callback that gets the index of the key found, and the callback stores the
 * value in the matching member. AccountUsage contains the other two read records, so reading it
 * runs their readers on the same json::Reader, and an error in a nested record fails the whole
 * read. WordCount is only written, since it is sent and not received.
 */
#include "history/records/account_usage.h"

#include <span>

#include "json/read_into.h"
#include "json/record.h"
#include "json/writer.h"

namespace talvo::history {

void UsageDay::to_json(std::string& out) const {
  json::JsonObject o(out);
  o.field_str("date", date);
  o.field_u64("words", words);
  o.field_u64("dictations", dictations);
  o.field_u64("duration_ms", duration_ms);
  o.end();
}

std::expected<UsageDay, base::Error> UsageDay::from_json(json::Reader& r) {
  // The order matters: index 0 is the date, and indexes 1 to 3 select a counter below. The flag
  // marks a key that must be present.
  static constexpr json::Field kFields[] = {
      {"date", true}, {"words", true}, {"dictations", true}, {"duration_ms", true}};
  UsageDay d;
  // Lets one line serve the three counters: index 3, duration_ms, goes to counts[2]. The pointers
  // refer to the local d and are used only while read_record runs.
  std::uint64_t* const counts[] = {&d.words, &d.dictations, &d.duration_ms};
  auto ok = json::read_record(r, "struct UsageDay", kFields, json::Strictness::lenient,
                              [&](std::size_t i) -> json::Result<void> {
                                // The date is taken as plain text, so "2026-13-45" reads without
                                // error.
                                if (i == 0) return json::read_into(r, d.date);
                                return json::read_into(r, *counts[i - 1]);
                              });
  if (!ok) return std::unexpected(ok.error());
  return d;
}

void AccountQuota::to_json(std::string& out) const {
  json::JsonObject o(out);
  o.field_enum("plan", plan);
  o.field_opt_str("time_zone", time_zone);
  o.field_opt_u64("daily_word_limit", daily_word_limit);
  o.field_u64("words_used", words_used);
  o.field_opt_u64("remaining_words", remaining_words);
  o.field_opt_str("period_start", period_start);
  o.field_opt_str("resets_at", resets_at);
  o.end();
}

std::expected<AccountQuota, base::Error> AccountQuota::from_json(json::Reader& r) {
  // Only plan and words_used are required. A missing optional key leaves its member empty, which
  // to_json then writes as null.
  static constexpr json::Field kFields[] = {{"plan", true},          {"time_zone", false},
                                            {"daily_word_limit", false}, {"words_used", true},
                                            {"remaining_words", false},  {"period_start", false},
                                            {"resets_at", false}};
  AccountQuota q;
  auto ok = json::read_record(r, "struct AccountQuota", kFields, json::Strictness::lenient,
                              [&](std::size_t i) -> json::Result<void> {
                                // The cases follow the positions in kFields, and default takes the
                                // last one, resets_at. A field added to the table needs its own
                                // case, or its value would be read into resets_at.
                                switch (i) {
                                  // Plan names are matched exactly: "unlimited" reads, "Unlimited"
                                  // fails.
                                  case 0: return json::read_into(r, q.plan);
                                  case 1: return json::read_into(r, q.time_zone);
                                  case 2: return json::read_into(r, q.daily_word_limit);
                                  case 3: return json::read_into(r, q.words_used);
                                  case 4: return json::read_into(r, q.remaining_words);
                                  case 5: return json::read_into(r, q.period_start);
                                  default: return json::read_into(r, q.resets_at);
                                }
                              });
  if (!ok) return std::unexpected(ok.error());
  return q;
}

void AccountUsage::to_json(std::string& out) const {
  json::JsonObject o(out);
  o.field_record_list("days", std::span<const UsageDay>(days));
  // Written as null when there is no quota, so the key is present either way.
  o.field_opt_record("quota", quota);
  o.field_bool("purchases", purchases);
  o.field_bool("gift", gift);
  o.end();
}

std::expected<AccountUsage, base::Error> AccountUsage::from_json(json::Reader& r) {
  // Only days is required: {"days":[]} reads as no quota, with purchases and gift both false.
  static constexpr json::Field kFields[] = {
      {"days", true}, {"quota", false}, {"purchases", false}, {"gift", false}};
  AccountUsage u;
  auto ok = json::read_record(r, "struct AccountUsage", kFields, json::Strictness::lenient,
                              [&](std::size_t i) -> json::Result<void> {
                                switch (i) {
                                  case 0: return json::read_into(r, u.days);
                                  case 1: return json::read_into(r, u.quota);
                                  case 2: return json::read_into(r, u.purchases);
                                  default: return json::read_into(r, u.gift);
                                }
                              });
  if (!ok) return std::unexpected(ok.error());
  return u;
}

// Writes one element; the surrounding list comes from json::write_record_list.
void WordCount::to_json(std::string& out) const {
  json::JsonObject o(out);
  o.field_str("request_id", request_id);
  o.field_u32("words", words);
  o.end();
}

}  // namespace talvo::history
