/*
 * Turns the controller's facts and a time into a plain `PillModel`, and a model into an element
 * tree. `Pill` keeps the last model and swaps it only when a fresh one compares unequal, so
 * anything that should show, fading included, has to end up as a model field. The view reads
 * nothing but the model. Its handlers go the other way: they reach the controller through
 * `Pill::link` with an `Ask`, and the effect comes back as changed facts.
 */
#include "pill/pill.h"

#include <algorithm>
#include <cmath>

#include "base/rc.h"
#include "kelp/el/composites.h"
#include "kelp/runtime/tx.h"
#include "kelp/window_state/popup_state.h"
#include "kelp_kit/controls/progress.h"
#include "main_window/look.h"

namespace talvo::pill {

using kelp::el::El;
using kelp::el::item_align::center;
using main_window::Ask;
using main_window::Auth;
using main_window::NoticeKind;
using main_window::Phase;
using main_window::srgb;

// There is no default case, so a compiler that checks switches can point out a new action without
// a label. The final return serves values outside the enum.
const char* action_label(PillAction action) {
  switch (action) {
    case PillAction::Copy: return "Copy";
    case PillAction::Cancel: return "Cancel";
    case PillAction::SignIn: return "Sign in";
    case PillAction::Retry: return "Retry";
  }
  return "";
}

namespace {

// Seconds since `then`; an instant in the future counts as 0.
double since(Instant then, Instant now) {
  if (then > now) return 0;
  return std::chrono::duration<double>(now - then).count();
}

std::uint32_t accent_of(const ControllerFacts& c) {
  switch (c.phase) {
    case Phase::Recording:
    case Phase::Writing: return 0xCDBFFF;
    case Phase::Failed: return 0xFFB0A8;
    case Phase::NotPasted: return c.copied ? 0x9FE0BE : 0xFFB0A8;
    case Phase::Idle: break;
  }
  // Idle from here on. Queued pastes outrank a notice, so the accent agrees with the `busy` flag
  // that `pill_model` sets for the same facts.
  if (c.pastes_queued > 0) return 0xCDBFFF;
  if (!c.notice || c.notice->kind == NoticeKind::Info) return 0x716880;
  return c.notice->kind == NoticeKind::Success ? 0x9FE0BE : 0xFFB0A8;
}

}  // namespace

// Notice and action are each picked by a first-match chain whose order is the priority. The chains
// differ: a failure while signed out shows the failure's text beside the Sign in action.
PillModel pill_model(const ControllerFacts& c, Instant now) {
  PillModel m;
  m.accent = accent_of(c);
  if (c.phase == Phase::Failed) {
    // With a kept job the failure stays in view however old it is; without one it fades at 3.0 s.
    m.notice = PillNotice{c.failure, !c.job_kept && since(c.failed_at, now) >= 3.0, false};
  } else if (c.phase == Phase::NotPasted) {
    m.notice = PillNotice{c.copied ? "Transcript copied. Paste it manually." : "Not pasted: " + c.not_pasted + ". Click Copy.",
                          false, false};
  } else if (c.auth == Auth::SigningIn) {
    m.notice = PillNotice{"Continue in your browser to sign in.", false, false};
  } else if (c.notice) {
    const bool success = c.notice->kind == NoticeKind::Success;
    // A success 1999 ms old still shows and at 2000 ms it is faded. An expired notice stays set
    // with `faded` true, because the view animates its opacity and needs the row to be there.
    m.notice = PillNotice{c.notice->message, since(c.notice->created, now) >= (success ? 2.0 : 3.0), success};
  }
  // Any notice, faded or not, holds the suggestion back, so this test has to follow the chain
  // above.
  if (!m.notice && c.phase == Phase::Idle && c.suggestion) {
    const double t = since(c.suggestion->created, now);
    // At 4 s `remaining` is 0.6. The cap on t / 10 keeps it from going below 0, and from 10 s on
    // `stale` is true.
    m.suggestion = PillSuggestion{c.suggestion->heard, c.suggestion->replacement,
                                  1.0f - static_cast<float>(std::min(1.0, t / 10.0)), std::floor(t) >= 10.0};
  }
  if (c.phase == Phase::Recording) {
    // A closed stream counts as silence, whatever level was last reported.
    const float level = c.stream_open ? std::clamp(c.level, 0.0f, 1.0f) : 0.0f;
    const float u = 0.27f * static_cast<float>(c.polls);
    for (int k = 0; k < 7; ++k) {
      // Level 0 gives 4 for each bar; level 1 gives 4 + 8 + 7.5 * (1 + sin), so 12 to 27. `k` sets
      // neighbouring bars 0.9 rad apart, and each count of `polls` moves the wave on by 0.27 rad,
      // so the motion follows the controller's polls and not `now`.
      m.bars[static_cast<std::size_t>(k)] = 4 + level * (8 + 7.5f * (1 + std::sin(u + 0.9f * static_cast<float>(k))));
    }
  }
  if (c.phase == Phase::NotPasted) {
    m.action = PillAction::Copy;
  } else if (c.auth == Auth::SigningIn) {
    // Signed out during a recording or while writing, the chain passes over Sign in and goes on to
    // the kept job.
    m.action = PillAction::Cancel;
  } else if (c.auth == Auth::SignedOut && c.phase != Phase::Recording && c.phase != Phase::Writing) {
    m.action = PillAction::SignIn;
  } else if (c.job_kept) {
    m.action = PillAction::Retry;
  }
  // Needs the action chosen above: an idle pill grows only to hold an action.
  m.expanded = c.phase != Phase::Idle || m.action.has_value();
  m.recording = c.phase == Phase::Recording;
  // Queued pastes make an idle pill busy but do not expand it. Without an action the view, which
  // tests `expanded` first, then still shows the dot.
  m.busy = c.phase == Phase::Writing || (c.phase == Phase::Idle && c.pastes_queued > 0);
  m.cancellable = c.job_kept;
  return m;
}

// `model` is declared before `link`, so it is filled in the body, once `link` is set. `link` must
// not be null, as it is dereferenced here.
Pill::Pill(std::shared_ptr<ControllerLink> l) : link(std::move(l)) { model = pill_model(link->controller(), main_window::MonoClock::now()); }

// With unchanged facts this still returns true when time moves a field: once for a notice that
// fades, but on nearly each call while a suggestion counts down.
bool Pill::update(Instant now) {
  PillModel fresh = pill_model(link->controller(), now);
  if (fresh == model) return false;
  model = std::move(fresh);
  return true;
}

namespace {

kelp::el::TextStyle pill_text(float weight) {
  kelp::el::TextStyle s;
  s.size = 11;
  s.weight = weight;
  return s;
}

// A bubble shown or faded out: its opacity moves to the new value over 0.3 s.
El faded_to(El el, bool faded) {
  el.visual_mut().prop_motion = base::Rc<kelp_motion::MotionSpec>::make(kelp_motion::MotionSpec::tween(0.3f, {}));
  // A faded element stays in the tree at opacity 0; nothing here removes it.
  return std::move(el).opacity(faded ? 0 : 1);
}

// Fades an element as it enters or leaves the tree, where `faded_to` fades one that stays in it.
El faded_in(El el) {
  kelp_motion::PresenceSpec presence;
  presence.enter_duration = 0.3f;
  presence.exit_duration = 0.24f;
  presence.enter.opacity = 0;
  presence.exit.opacity = 0;
  return std::move(el).presence(presence);
}

// The notice's words, wrapped within the bubble onto at most two lines.
El notice_text(const PillNotice& notice) {
  El text = El::text(notice.text)
                .text_style(pill_text(400))
                .color(srgb(notice.success ? 0x9FE0BE : 0xE4DCE9))
                .wrap()
                .flex(1)
                .min_width(0);
  text.text_mut().line_limit = 2;
  return text;
}

}  // namespace

// Only queues a request on `tx`. The callback runs later and finds the `Pill` through `states`, so
// it captures nothing that could go out of scope first.
void open_pill_menu(kelp::el::Point at, kelp::runtime::Tx& tx) {
  kelp::window_state::PopupMenu menu =
      kelp::window_state::PopupMenu{}.push(kelp::window_state::MenuItem{.id = "quit", .title = "Quit"});
  tx.menus.push_back(std::make_shared<kelp::window_state::PopupRequest>(
      std::move(menu), kelp::window_state::PointAnchor{at.x, at.y},
      [](const kelp::el::HandlerStates& states, std::optional<std::string_view> id, kelp::runtime::Tx&) {
        // A menu closed without a choice passes no id. An empty optional never equals "quit", so
        // nothing is asked.
        if (id == "quit") states.get<Pill>().link->ask(Ask::Quit);
      }));
}

// The limit of 432 is 8 less than `kPillWidth`, which leaves a centred bubble at least 4 points on
// each side.
El pill_row(std::string key) {
  return El()
      .key(std::move(key))
      .max_width(432)
      .padding_x(14)
      .padding_y(8)
      .radius(12)
      .background(srgb(0x24212B))
      .border(1, srgb(0x42384C));
}

// The label takes `glyph` before the last call moves it away, so the two must keep this order. A
// radius of half the diameter makes the square a circle.
El pill_round_button(std::string key, std::string glyph, std::uint32_t fill, float diameter, std::uint32_t glyph_colour) {
  return El()
      .key(std::move(key))
      .label(glyph)
      .size(diameter, diameter)
      .radius(diameter / 2)
      .background(srgb(fill))
      .align_items(center)
      .justify_content(kelp::el::content_align::center)
      .child(El::text(std::move(glyph)).text_style(pill_text(400)).color(srgb(glyph_colour)));
}

// Children are appended from top to bottom: notice, suggestion, capsule. Each builder call
// consumes the element it is called on, so the result has to be assigned back to `root`.
El pill_view(const PillModel& m) {
  El root = El::column()
                .key("pill-root")
                .width_percent(1)
                .height_percent(1)
                .align_items(center)
                .justify_content(kelp::el::content_align::end)
                .gap(8)
                .padding_bottom(8);
  if (m.notice) {
    root = std::move(root).child(
        faded_to(pill_row("notice"), m.notice->faded).live(kelp::el::Live::polite).child(notice_text(*m.notice)));
  }
  if (m.suggestion) {
    El words = El()
                   .gap(6)
                   .align_items(center)
                   .child(El::text(m.suggestion->heard).text_style(pill_text(400)).color(srgb(0x8F8599)).strike_through())
                   .child(El::text("\u2192").text_style(pill_text(400)).color(srgb(0xE4DCE9)))
                   .child(El::text(m.suggestion->replacement).text_style(pill_text(600)).color({1, 1, 1, 1}));
    El add = pill_round_button("suggestion-add", "\u2713", 0xCDBFFF, 18, 0x1B1822).on_press([](Pill& p, kelp::runtime::Tx&) {
      p.link->ask(Ask::AddSpelling);
    });
    El dismiss = pill_round_button("suggestion-dismiss", "\u00D7", 0x2E2936, 18, 0xCDBFFF)
                     .on_press([](Pill& p, kelp::runtime::Tx&) { p.link->ask(Ask::DismissSuggestion); });
    // The countdown strip lies outside the row's flow, and the clip keeps it within the rounded
    // corners. `width_percent` takes a fraction, as the root's 1 for full width shows, so
    // `remaining` goes in as it is: half the strip is left after 5 s.
    root = std::move(root).child(
        faded_to(pill_row("suggestion"), m.suggestion->stale)
            .clip()
            .child(El().gap(10).align_items(center).child(std::move(words)).child(std::move(add)).child(std::move(dismiss)))
            .child(El()
                       .key("countdown")
                       .absolute(0, std::nullopt, std::nullopt, 0)
                       .height(2)
                       .width_percent(m.suggestion->remaining)
                       .background(srgb(0xCDBFFF, 0.45f))));
  }
  // The capsule's height and its two margins add up to 32 in both states. Collapsed, that is 15
  // plus 8.5 above and 8.5 below, so the bubbles over it do not shift when it grows.
  const float height = m.expanded ? 32 : 15;
  const main_window::Color accent = srgb(m.accent);
  El content;
  if (!m.expanded) {
    content = El().key("dot").size(5, 5).radius(2.5f).background(srgb(0x8F7FC4));
  } else if (m.busy) {
    content = El()
                  .key("writing")
                  .gap(8)
                  .align_items(center)
                  .child(kelp_kit::Spinner::view(kelp_kit::Loader{.color = accent, .size = 12}, main_window::kit_theme(true)))
                  .child(El::text("Writing").text_style(pill_text(600)).color(accent));
  } else {
    // The width of 39 is seven bars of 3 points and six gaps of 3: 21 + 18.
    content = El().key("wave").gap(3).align_items(center).size(39, 24).children(kelp::el::level_bars(m.bars, accent));
  }
  // What the capsule holds, in a row that fills the capsule, rounded like it, and clips:
  // it stays within the capsule as that grows from the dot to the wave (a clip on the
  // capsule itself would also cut off its shadow).
  El held = El()
                .flex(1)
                .align_items(center)
                .justify_content(kelp::el::content_align::center)
                .gap(12)
                .padding_x(m.expanded ? 12 : 0)
                .radius(height / 2)
                .clip()
                .child(faded_in(std::move(content)));
  if (m.expanded && m.cancellable) {
    held = std::move(held).child(pill_round_button("cancel", "\u00D7", 0x2E2936, 14, 0xCDBFFF)
                                     .on_press([](Pill& p, kelp::runtime::Tx&) { p.link->ask(Ask::CancelDictation); }));
  }
  if (m.expanded && m.action) {
    // Captured by value, so a press reports the action that was shown even if the model has
    // changed since. The controller receives the enumerator's number, so renumbering `PillAction`
    // changes what it is told.
    const auto code = static_cast<std::uint8_t>(*m.action);
    held = std::move(held).child(
        El()
            .key("action")
            .label(action_label(*m.action))
            .child(El::text(action_label(*m.action)).text_style(pill_text(400)).color(srgb(0xCDBFFF)))
            .on_press([code](Pill& p, kelp::runtime::Tx&) { p.link->ask(Ask::PillAction, code); }));
  }
  El indicator = El()
                     .key("indicator")
                     .label("Talvo dictation")
                     .direction(kelp::el::FlexDirection::Column)
                     .align_items(kelp::el::item_align::stretch)
                     .height(height)
                     .min_width(m.expanded ? 65 : 15)
                     .margin_top((32 - height) / 2)
                     .radius(height / 2)
                     .gradient(srgb(0x2C2538), srgb(0x1B1822))
                     .border(1, srgb(0x4A405A))
                     .shadow(kelp::el::BoxShadow{.y = 1, .blur = 2, .color = {0, 0, 0, 0.28f}})
                     .child(std::move(held))
                     .on_press([](Pill& p, kelp::runtime::Tx&) { p.link->ask(Ask::PillPress); })
                     .on_secondary_press([](Pill&, kelp::el::Point, kelp::el::Point at, kelp::runtime::Tx& tx) {
                       open_pill_menu(at, tx);
                     });
  // Pairs with the top margin above; changing one alone would move the capsule off the middle of
  // its 32 points.
  indicator.style_mut().set_margin_bottom((32 - height) / 2);
  return std::move(root).child(std::move(indicator));
}

}  // namespace talvo::pill
