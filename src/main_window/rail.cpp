/*
 * Builds the side column of the main window: app name, search trigger, page tabs, and at the
 * bottom an optional update card above the account area. rail_view picks the content from the
 * window's status and the store, showing plan_card for a signed-in account with a quota and
 * otherwise a section filled from account_row. Presses change the page or send an Ask through the
 * link. Handlers that depend on the account, checkout or update state read it again when pressed,
 * because it may have changed since the button was built.
 */
#include <algorithm>
#include <array>

#include "kelp/el/composites.h"
#include "kelp_kit/controls/button.h"
#include "kelp_kit/controls/progress.h"
#include "main_window/formats.h"
#include "main_window/blocks.h"
#include "main_window/look.h"
#include "main_window/views.h"

namespace talvo::main_window {
namespace {

using kelp::el::item_align::center;
using kelp_kit::ButtonConfig;
using kelp_kit::ButtonKind;
using kelp_kit::ControlState;

// The index is the page number that w.page and show_page use. Both arrays must keep the same
// order, and a new tab also needs the loop bound and the height of the nav box in rail_view
// changed.
constexpr std::array<const char*, 4> kTabs{"Dictation", "Snippets", "Words", "Settings"};
constexpr std::array<const char*, 4> kTabIcons{"talvo-wave", "talvo-snippets", "talvo-book", "talvo-sliders"};

// What the account section shows for one stage. `title` and `note` are either both set or both
// null, and null means that no text block is drawn.
struct AccountRow {
  const char* title;
  const char* note;
  const char* label;
  ButtonKind kind;
  ControlState state;
  // Decides whether the button gets a press handler at all. In each row of account_row it is true
  // exactly when `state` is Normal, and the two should be changed together.
  bool acts;
};

AccountRow account_row(AccountStage stage) {
  switch (stage) {
    case AccountStage::Starting: return {"Starting\u2026", "Talvo is starting.", "Checking\u2026", ButtonKind::Neutral, ControlState::Disabled, false};
    case AccountStage::StartFailed: return {"Not available", "Talvo could not start.", "Sign in", ButtonKind::Primary, ControlState::Disabled, false};
    case AccountStage::Checking: return {"Checking\u2026", "Checking your account.", "Checking\u2026", ButtonKind::Neutral, ControlState::Disabled, false};
    case AccountStage::SignedOut: return {"Signed out", "Sign in to dictate.", "Sign in", ButtonKind::Primary, ControlState::Normal, true};
    case AccountStage::SigningIn: return {"Signing in", "Continue in your browser.", "Cancel sign-in", ButtonKind::Neutral, ControlState::Normal, true};
    // Reached by rail_view when a signed-in account has no statistics or no quota yet, which
    // leaves just the button. rail_view tests `title` alone before it turns both texts into string
    // views, and a string view cannot be made from a null pointer.
    case AccountStage::SignedIn: return {nullptr, nullptr, "Sign out", ButtonKind::Neutral, ControlState::Normal, true};
    case AccountStage::SigningOut: return {"Signing out\u2026", "History stays on this device.", "Signing out\u2026", ButtonKind::Neutral, ControlState::Disabled, false};
  }
  // Covers a value outside the enumerators. The texts are empty rather than null, so the text
  // block is still drawn, with a disabled button.
  return {"", "", "", ButtonKind::Neutral, ControlState::Disabled, false};
}

El title_and_note(std::string_view title, std::string_view note, kelp_kit::Color note_color, const kelp_kit::KitTheme& t) {
  const kelp::el::RailTheme rail{
      .title_style = t.text_styles.body_strong, .detail_style = t.text_styles.small, .title_color = t.colors.label};
  return kelp::el::rail_status_block(title, std::string(note), note_color, rail);
}

// Common look of the rail's cards. Callers restyle the result by calling background or border
// again, and rely on the later call replacing the earlier one.
El rail_card(const kelp_kit::KitTheme& t) {
  return El::column().padding(12).gap(10).radius(10).background(t.colors.surface).border(1, t.colors.outline).border_in_layout();
}

// A small quiet text button of the rail's plan card.
El rail_text_button(std::string key, const char* label, void (*action)(MainWindow&), const kelp_kit::KitTheme& t) {
  kelp_kit::Modifiers mods;
  // `action` is a plain function pointer and carries no captured state, so it has to take what it
  // needs from the window at the time of the press.
  mods.push_back([action](El e) { return std::move(e).on_press([action](MainWindow& s, Tx&) { action(s); }); });
  return kelp_kit::Button::view(ButtonConfig{.label = label, .modifiers = std::move(mods), .size = 2, .kind = ButtonKind::Subtle}, t)
      .key(std::move(key));
}

El centred_row(El content) { return El().justify_content(kelp::el::content_align::center).child(std::move(content)); }

// A press on "Cancel" acts only while the checkout is still awaited; the
// store checks it again when the ask arrives.
void cancel_checkout(MainWindow& s) {
  if (std::holds_alternative<history::billing::AwaitingPurchase>(s.link->store().billing)) s.link->ask(Ask::CancelCheckout);
}

void sign_out(MainWindow& s) {
  // Asks the controller for the present stage, so a press that arrives once signing out has begun
  // sends nothing.
  if (window_status(s.link->controller()).account == AccountStage::SignedIn) s.link->ask(Ask::SignOut);
}

// `i` must be below the size of kTabs. Tabs sit at fixed offsets of 32, 30 high with a gap of 2:
// tab 3 starts at 96 and ends at 126 of the 128 that rail_view gives the nav box.
El tab(const MainWindow& w, std::uint8_t i, const kelp_kit::KitTheme& t) {
  const bool selected = w.page == i;
  El row = El()
               .role("tab")
               .key(std::string("nav-") + kTabs[i])
               .label(kTabs[i])
               .absolute(0, 32.0f * i, std::nullopt, std::nullopt)
               .size(196, 30)
               .padding_x(10)
               .gap(10)
               .align_items(center)
               .radius(8)
               .selected(selected)
               .child(tinted_icon(app_icon(kTabIcons[i]), 16, selected ? t.colors.label_strong : t.colors.icon_muted))
               .child(styled_text(kTabs[i], t.text_styles.body_strong, selected ? t.colors.label : t.colors.text_muted).flex(1));
  // The dot marks unfinished setup on the Settings tab. It waits until setup has been checked and
  // the store is no longer loading, so a status that has not been read yet does not make it flash
  // up, and it stays away while setup is open.
  if (i == kPageSettings && !w.setup_open && w.setup_checked && !w.link->store().loading &&
      w.link->store().setup_status != "complete") {
    row = std::move(row).child(El().key("setup-dot").size(7, 7).radius(3.5f).background(t.colors.accent));
  }
  // The selected tab gets no hover overlay. Its background is not set here either: the
  // nav-selection element in rail_view supplies it.
  if (!selected) row = kelp_kit::live_overlays(std::move(row), t.colors.hover_overlay, {0, 0, 0, 0});
  row.handlers_mut().cursor = kelp::el::Cursor{.kind = kelp::el::CursorKind::Pointer};
  return std::move(row).on_press([i](MainWindow& s, Tx&) { s.show_page(i); });
}

// The plan card of a signed-in account whose statistics carry a quota.
El plan_card(const MainWindow& w, const history::AccountQuota& quota, const history::AccountStats& stats,
             const kelp_kit::KitTheme& t) {
  const bool unlimited = quota.plan == history::Plan::unlimited;
  const history::BillingState& billing = w.link->store().billing;
  const bool waiting = std::holds_alternative<history::billing::AwaitingPurchase>(billing);
  const bool opening = std::holds_alternative<history::billing::Opening>(billing);
  const std::uint64_t used = quota.words_used;
  // A quota without a limit is counted against 500 words.
  const std::uint64_t limit = quota.daily_word_limit.value_or(500);
  // A remaining count in the quota wins over the computed one. The comparison guards the unsigned
  // subtraction: 520 used of 500 gives 0, where plain subtraction would wrap to a huge number.
  const std::uint64_t remaining = quota.remaining_words.value_or(limit > used ? limit - used : 0);
  // Pending checkout switches the limit warning off, so the card asks the user to finish paying
  // instead of showing warning colours.
  const bool at_limit = !unlimited && !waiting && remaining == 0;
  std::string note;
  // The order matters: checkout is tested before the limit, so a user with no words left who has
  // started to pay sees the checkout note. With 120 of 500 used, the last branch gives "120 of 500
  // words today".
  if (unlimited) {
    note = format_word_count(used) + " today. No daily limit.";
  } else if (waiting) {
    note = "Finish checkout in your browser.";
  } else if (remaining == 0) {
    note = "You used today's " + format_grouped_number(limit) + " words. More at midnight.";
  } else {
    note = format_grouped_number(used) + " of " + format_grouped_number(limit) + " words today";
  }
  El card = rail_card(t).key("plan-card").child(
      title_and_note(unlimited ? "Unlimited" : "Free plan", note, at_limit ? t.colors.warning : t.colors.text_muted, t));
  if (at_limit) card = std::move(card).background(t.colors.warning_soft).border(1, t.colors.warning_border);
  if (!unlimited && !at_limit && !waiting) {
    // Raising the limit to at least 1 avoids dividing by zero, and the cap holds the bar at full
    // when more was used than the limit while the quota still reports words remaining. 125 of 500
    // gives 0.25.
    const float fraction = std::min(1.0f, static_cast<float>(used) / static_cast<float>(std::max<std::uint64_t>(limit, 1)));
    card = std::move(card).child(kelp_kit::ProgressBar::view(kelp_kit::ProgressBar{.value = fraction}, t));
  }
  // An unlimited plan gets the button unless it is a gift. A free plan gets it when purchases are
  // offered, and also while checkout is pending, so the waiting label remains visible even if
  // purchases are no longer offered.
  if ((unlimited && !stats.gift) || (!unlimited && (stats.purchases || waiting))) {
    // Opening comes first because it applies to both plans; the waiting label is only reached on
    // the free plan.
    const char* label = opening ? "Opening\u2026"
                        : unlimited ? "Manage subscription"
                        : waiting   ? "Waiting for checkout\u2026"
                                    : "Upgrade";
    const bool disabled = opening || (!unlimited && waiting);
    kelp_kit::Modifiers mods;
    mods.push_back([unlimited](El e) {
      // The plan is captured by value when the card is built and selects the argument: 0 from an
      // unlimited plan, 1 from the free one.
      return std::move(e).on_press([unlimited](MainWindow& s, Tx&) { s.link->ask(Ask::OpenBilling, unlimited ? 0 : 1); });
    });
    card = std::move(card).child(kelp_kit::Button::view(ButtonConfig{.label = label,
                                                                     .modifiers = std::move(mods),
                                                                     .size = 2,
                                                                     .state = disabled ? ControlState::Disabled : ControlState::Normal,
                                                                     .kind = unlimited ? ButtonKind::Neutral : ButtonKind::Primary},
                                                        t)
                                     .key("rail-billing")
                                     .width_percent(1));
  }
  if (!unlimited && !waiting) {
    card = std::move(card).child(
        El::text(stats.purchases ? "Unlimited is $5 a month." : "Unlimited is not available right now.")
            .text_style(kelp_kit::with_line_height(t.text_styles.small, 16))
            .color(t.colors.text_faint)
            .wrap());
  }
  // Billing is a variant holding one state at a time, so this error and the Cancel button below
  // never appear together.
  if (const auto* failed = std::get_if<history::billing::Failed>(&billing)) {
    card = std::move(card).child(note_text(failed->sentence, t.colors.danger, t.text_styles.small));
  }
  if (waiting) {
    card = std::move(card).child(centred_row(rail_text_button("rail-cancel-checkout", "Cancel", cancel_checkout, t)));
  }
  // Sign-out sits below the card, because rail_view returns right after adding this column and
  // does not build the account section with its own button.
  El link = rail_text_button("sign-out", "Sign out", sign_out, t);
  return El::column().gap(6).child(std::move(card)).child(centred_row(std::move(link)));
}

}  // namespace

El rail_view(const MainWindow& w, const kelp_kit::KitTheme& t) {
  // The highlight is a single element with a constant key whose offset follows w.page, which lets
  // the springs move it from tab to tab. As the first child it lies beneath the tabs added by the
  // loop.
  El nav = El().key("nav").size(196, 128).child(El()
                                                    .key("nav-selection")
                                                    .absolute(0, 32.0f * w.page, std::nullopt, std::nullopt)
                                                    .size(196, 30)
                                                    .background(t.colors.layer_3)
                                                    .radius(8)
                                                    .travel_springs({.position = {0.2f, 0}, .size = {0.3f, 0}}));
  for (std::uint8_t i = 0; i < 4; ++i) nav = std::move(nav).child(tab(w, i, t));

  // The last child is an empty stretch that takes up the spare height. Whatever is added after it
  // ends up at the bottom of the rail, so the order of the children matters.
  El rail = El::column()
                .key("rail")
                .width(220)
                .height_percent(1)
                .padding_left(12)
                .padding_right(12)
                .padding_top(16)
                .padding_bottom(12)
                .gap(16)
                .background(t.colors.layer_1)
                .border_sides(0, 1, 0, 0, t.colors.outline)
                .border_in_layout()
                .child(El().padding_x(4).gap(8).align_items(center).child(app_mark(t)).child(
                    styled_text("Talvo", text_style(14, 600, 20), t.colors.label)))
                .child(palette_search_trigger(t))
                .child(std::move(nav))
                .child(El().flex(1));

  if (w.status.update_version) {
    kelp_kit::Modifiers mods;
    mods.push_back([](El e) {
      return std::move(e).on_press([](MainWindow& s, Tx&) {
        // Checked again on the press: the version may be gone, or a dictation may have started,
        // since the button was drawn.
        if (s.status.update_version && !s.status.busy) s.link->ask(Ask::Restart);
      });
    });
    El button = kelp_kit::Button::view(ButtonConfig{.label = "Restart to update",
                                                    .modifiers = std::move(mods),
                                                    .size = 2,
                                                    .state = w.status.busy ? ControlState::Disabled : ControlState::Normal,
                                                    .kind = ButtonKind::Primary},
                                       t)
                    .key("restart-to-update")
                    .width_percent(1);
    rail = std::move(rail).child(
        rail_card(t)
            .key("update-card")
            .background(t.translucent(t.colors.accent_2, 0.08f))
            .child(title_and_note("Update ready",
                                  w.status.busy ? std::string("Finish dictating first.") : "Version " + *w.status.update_version,
                                  t.colors.text_muted, t))
            .child(std::move(button)));
  }

  const std::optional<history::AccountStats>& stats = w.link->store().stats;
  // All three are needed: statistics alone do not prove that the account is still signed in, and
  // plan_card dereferences the quota.
  if (w.status.account == AccountStage::SignedIn && stats && stats->quota) {
    return std::move(rail).child(plan_card(w, *stats->quota, *stats, t));
  }
  const AccountRow row = account_row(w.status.account);
  El section = El::column().key("account-section").padding_x(2).gap(10);
  if (row.title) section = std::move(section).child(title_and_note(row.title, row.note, t.colors.text_muted, t));
  kelp_kit::Modifiers mods;
  if (row.acts) {
    // Kept by value for the handler, which compares it with the live stage. A button drawn as
    // "Sign in" therefore cannot turn into a cancel or a sign-out when the stage changes before
    // the press.
    const AccountStage built_for = w.status.account;
    mods.push_back([built_for](El e) {
      return std::move(e).on_press([built_for](MainWindow& s, Tx&) {
        // Acts only while the account is still in the state the button was built for.
        if (window_status(s.link->controller()).account != built_for) return;
        if (built_for == AccountStage::SignedOut) s.link->ask(Ask::BeginSignIn);
        if (built_for == AccountStage::SigningIn) s.link->ask(Ask::CancelSignIn);
        if (built_for == AccountStage::SignedIn) s.link->ask(Ask::SignOut);
      });
    });
  }
  // A string view makes the comparisons below compare characters; with the raw pointers they would
  // compare addresses. The StartFailed row also reads "Sign in" and so gets the icon too.
  const std::string_view label = row.label;
  section = std::move(section).child(
      kelp_kit::Button::view(ButtonConfig{.label = row.label,
                                          .modifiers = std::move(mods),
                                          .icon = (label == "Sign in" || label == "Sign out") ? &app_icon("talvo-person") : nullptr,
                                          .size = 2,
                                          .state = row.state,
                                          .kind = row.kind},
                             t)
          .key("account")
          .width_percent(1));
  return std::move(rail).child(std::move(section));
}

}  // namespace talvo::main_window
