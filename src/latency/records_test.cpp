/*
 * Checks the sample rules and the JSON form against one valid pasted sample. The validation table
 * changes a copy of it one case at a time and compares the exact message, which also fixes the
 * order of the checks. The remaining tests write records, read them back, and then damage the text
 * in small ways that strict reading has to refuse.
 */
#include "latency/records.h"

#include <gtest/gtest.h>

#include "json/reader.h"

namespace talvo::latency {
namespace {

// A sample that passes validation: 800 ms to the result plus 120 ms to the paste equals the 920 ms
// from release to paste. Cases that change the outcome must also clear the timings it does not
// allow.
Sample pasted() {
  Sample s;
  s.attempt_id = "1b4e28ba-2fa1-4d3b-a3f5-ef19b5a7633b";
  s.request_id = "6fa459ea-ee8a-4ca4-894e-db77e160355e";
  s.retry_number = 0;
  s.mode = UploadMode::streaming;
  s.outcome = Outcome::pasted;
  s.recorded_at_ms = 1'700'000'000'000;
  s.attempt_ms = 1200;
  s.release_to_result_ms = 800;
  s.result_to_paste_ms = 120;
  s.release_to_paste_ms = 920;
  return s;
}

TEST(Sample, ValidationTable) {
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*change)(Sample&);
    const char* message;  // nullptr: passes
  };
  // Limits are tested on both sides, such as 10000 and 10001 retries. The UINT64_MAX case expects
  // the timing message because the seven-day limit refuses it before the sum is formed, and the
  // last case breaks two rules to show that timing is reported ahead of the model.
  const Case cases[] = {
      {"pasted with a consistent sum", [](Sample&) {}, nullptr},
      {"sum off by one", [](Sample& s) { s.release_to_paste_ms = 921; }, "Invalid latency outcome."},
      {"sum overflows", [](Sample& s) { s.release_to_result_ms = UINT64_MAX; }, "Invalid latency timing."},
      {"failure with zero", [](Sample& s) { s.outcome = Outcome::transcription_failed; s.release_to_result_ms.reset();
                                             s.result_to_paste_ms.reset(); s.release_to_paste_ms.reset();
                                             s.release_to_failure_ms = 0; }, nullptr},
      {"failure with a result", [](Sample& s) { s.outcome = Outcome::transcription_failed; s.result_to_paste_ms.reset();
                                                 s.release_to_paste_ms.reset(); s.release_to_failure_ms = 0; },
       "Invalid latency outcome."},
      {"transcribed", [](Sample& s) { s.outcome = Outcome::transcribed; s.result_to_paste_ms.reset();
                                      s.release_to_paste_ms.reset(); }, nullptr},
      {"discarded with a paste", [](Sample& s) { s.outcome = Outcome::discarded; }, "Invalid latency outcome."},
      {"retry 10000", [](Sample& s) { s.retry_number = 10000; }, nullptr},
      {"retry 10001", [](Sample& s) { s.retry_number = 10001; }, "Invalid latency timing."},
      {"attempt seven days", [](Sample& s) { s.attempt_ms = 604800000; }, nullptr},
      {"attempt one more", [](Sample& s) { s.attempt_ms = 604800001; }, "Invalid latency timing."},
      {"attempt id not a uuid", [](Sample& s) { s.attempt_id = "attempt"; }, "Invalid latency timing."},
      {"upper-case uuid", [](Sample& s) { s.request_id = "6FA459EA-EE8A-4CA4-894E-DB77E160355E"; }, nullptr},
      {"negative time", [](Sample& s) { s.recorded_at_ms = -1; }, "Invalid latency timing."},
      {"backlog too large", [](Sample& s) { s.backlog_bytes_at_release = 5760001; }, "Invalid latency timing."},
      {"rate zero", [](Sample& s) { s.sample_rate = 0; }, "Invalid latency timing."},
      {"rate 96000", [](Sample& s) { s.sample_rate = 96000; }, nullptr},
      {"model ok", [](Sample& s) { s.model = transcription::Model{"openai", std::string(80, 'a')}; }, nullptr},
      {"model 81 bytes", [](Sample& s) { s.model = transcription::Model{"openai", std::string(81, 'a')}; },
       "Invalid latency model."},
      {"provider capitals", [](Sample& s) { s.model = transcription::Model{"OpenAI", "m"}; }, "Invalid latency model."},
      {"empty model", [](Sample& s) { s.model = transcription::Model{"openai", ""}; }, "Invalid latency model."},
      {"blank in model", [](Sample& s) { s.model = transcription::Model{"openai", "a b"}; }, "Invalid latency model."},
      {"timing before model", [](Sample& s) { s.model = transcription::Model{"x", ""}; s.retry_number = 20000; },
       "Invalid latency timing."},
  };
  for (const Case& c : cases) {
    // Built anew for each case, so no change leaks into the next one.
    Sample s = pasted();
    c.change(s);
    auto result = s.validate();
    if (c.message == nullptr) {
      // The error is read only if the expectation fails, since GoogleTest evaluates the streamed
      // text just then; a passing result holds no error.
      EXPECT_TRUE(result) << c.name << ": " << result.error().message();
    } else {
      // Stops the test here, because the next line reads an error that exists only when validation
      // failed.
      ASSERT_FALSE(result) << c.name;
      EXPECT_EQ(result.error().message(), c.message) << c.name;
    }
  }
}

TEST(Sample, WrittenWithEveryKeyAndReadBackUnchanged) {
  Sample s = pasted();
  s.model = transcription::Model{"openai", "gpt-4o-transcribe"};
  std::string text;
  s.to_json(text);
  // Compares the full text, so key order, the absence of blanks and the nulls for absent values
  // are all fixed by this test.
  EXPECT_EQ(text,
            R"({"attempt_id":"1b4e28ba-2fa1-4d3b-a3f5-ef19b5a7633b","request_id":"6fa459ea-ee8a-4ca4-894e-db77e160355e",)"
            R"("retry_number":0,"mode":"streaming","model":{"provider":"openai","model":"gpt-4o-transcribe"},)"
            R"("outcome":"pasted","recorded_at_ms":1700000000000,"attempt_ms":1200,"release_to_result_ms":800,)"
            R"("result_to_paste_ms":120,"release_to_paste_ms":920,"release_to_failure_ms":null,)"
            R"("release_to_sealed_ms":null,"backlog_bytes_at_release":null,"release_to_upload_end_ms":null,)"
            R"("sample_rate":null})");
  auto back = json::read_document(text, [](json::Reader& r) { return Sample::from_json(r); });
  ASSERT_TRUE(back) << back.error().message();
  // Uses the defaulted comparison, which covers every member, the absent ones included.
  EXPECT_EQ(*back, s);
}

TEST(Stored, ListReadsStrictly) {
  EXPECT_TRUE(read_stored_list("[]").value().empty());
  // The entries differ in scope and in `uploaded`, so mixing up either between entries would show.
  std::vector<Stored> list{{"scope-a", pasted(), false}, {"scope-b", pasted(), true}};
  std::string text;
  write_stored_list(text, list);
  EXPECT_EQ(read_stored_list(text).value(), list);
  std::string sample;
  pasted().to_json(sample);
  // An extra key beside the sample is refused, although the three required keys are present.
  EXPECT_FALSE(read_stored_list(R"([{"scope":"s","sample":)" + sample + R"(,"uploaded":true,"note":1}])"));
  // The same entry without `uploaded` is refused as well.
  EXPECT_FALSE(read_stored_list(R"([{"scope":"s","sample":)" + sample + R"(}])"));
  std::string extra = sample;
  // Position 1 is just after the opening brace, so the unknown key lands inside the sample and not
  // beside it.
  extra.insert(1, R"("note":1,)");
  EXPECT_FALSE(read_stored_list(R"([{"scope":"s","sample":)" + extra + R"(,"uploaded":true}])"));
  // The list itself is complete; the stray bracket after it must still fail the document.
  EXPECT_FALSE(read_stored_list(R"([{"scope":"s","sample":)" + sample + R"(,"uploaded":true}] ])"));
  auto retry = sample;
  // Replaces the 16 characters of the key, colon and zero. 65536 is one more than a 16-bit number
  // holds, so it must fail instead of wrapping to 0; this happens while reading, before the limit
  // of 10000 is ever applied.
  retry.replace(retry.find(R"("retry_number":0)"), 16, R"("retry_number":65536)");
  EXPECT_FALSE(read_stored_list(R"([{"scope":"s","sample":)" + retry + R"(,"uploaded":true}])"));
}

}  // namespace
}  // namespace talvo::latency
