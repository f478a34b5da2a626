#pragma once
// The expansion of one written script event into its records: the shorthand
// forms, the typed forms, and the pointer sequences they share. Each appends
// to `out` or returns the message that ends the run.

#include <expected>
#include <string>
#include <vector>

#include "json/value.h"
#include "kelp/tooling/script/script_event.h"

namespace kelp::tooling::script {

using Records = std::vector<ScriptEvent>;
using Expanded = std::expected<void, std::string>;

// The most records a script expands to: all of them are held for the whole
// run, so a script that writes more (a motion lasting for ever among them)
// is refused rather than filling memory.
inline constexpr std::size_t kMostRecords = 1'000'000;
std::unexpected<std::string> too_many_records();

void push(Records& out, double time, Target target, ScriptKind kind);

// The shorthand forms ("focus", "menu", "reopen", "physical", "hold",
// "shortcut", "paste", "drag_files", "drop_files"): true when one applied.
std::expected<bool, std::string> expand_shorthand(const json::Value& element, double time, Records& out);
// Any other element, by its "type" (a tap by default).
Expanded expand_typed(const json::Value& element, double time, Records& out);

// The press and release kinds of a "button" member.
struct ButtonKinds {
  ScriptKind press, release;
};
std::expected<ButtonKinds, std::string> button_kinds(const json::Value& element);

// A press at the target, pointer moves along a smoothstep to the offset at
// 120 steps a second, and the release 20 ms after the last move.
Expanded expand_drag(const json::Value& element, double time, const Target& target, const ButtonKinds& button,
                     Records& out);
// A pointer move, then scroll steps along an ease-out curve that add up to
// (dx, dy), and a fling at the mean velocity when "fling" asks.
Expanded parse_scroll(const json::Value& element, double time, const Target& target, Records& out);
// Window size changes along a smoothstep, the first (0, 0).
Expanded parse_resize(const json::Value& element, double time, Records& out);

// A chord's modifiers as event modifiers: control gives primary and control.
Modifiers chord_modifiers(std::uint8_t chord_bits);

}  // namespace kelp::tooling::script
