#pragma once
// The frame's "text" phase: every text layout of a commit or a paint adds its time to
// it while one of the thread's phase tables collects (an interaction's timing is open,
// or a commit budget is set). Otherwise no layout reads the clock for it.

namespace kelp::text {
struct TextCx;
}  // namespace kelp::text

namespace kelp::runtime::timing {

// Gives `cx` the text phase's timer while a table collects, and takes it away while
// none does. Called where a commit or a paint begins.
void time_text_phase(text::TextCx& cx);

}  // namespace kelp::runtime::timing
